#pragma once
// One import or export request.  The host fills it (the database manager
// owns one record for imports and one for exports and hands out their
// addresses), the kernel queues copies of it and passes them to the native
// reader and writer or to the file-format handler of the request's file
// type.  Kernel, hosts and every file-format module share this one layout.
//
// The path is held as UTF-16 units and converted at this boundary to the
// platform's wide (UTF-32) or UTF-8 text.
// The option groups are runs of fields of one type that only the file-format
// modules and the hosts read; their defaults are part of the contract
// (Reset restores them).

#include <cstddef>
#include <cstdint>
#include <string_view>

struct twImportExportData {
  static constexpr int kPathUnits = 2048;

  // The full file path, zero-terminated; the kernel turns every '\' into
  // '/' before use.
  char16_t path[kPathUnits] = {};
  // Point-cloud export: write each slice as a nearest-neighbour chain.
  uint8_t sliceChainOrder = 0;
  // Point-cloud import: keep only points inside the clipping box flags.
  uint8_t clipToBox = 0;
  // Scan import into meshes: delete faces steeper than badFaceAngle, delete
  // floating parts.
  uint8_t deleteBadFaces = 0;
  uint8_t deleteFloaters = 0;
  uint8_t reserved1[1020] = {};
  uint32_t options2[4] = {};
  uint8_t optionByte1 = 0;
  // Read or write point sets; the kernel sets it itself when it queues a
  // point-cloud file type (4096, 4097, 8198).
  uint8_t asPointCloud = 0;
  // Read or write triangle meshes.
  uint8_t asMesh = 0;
  // Module options; the save of type 24576 sets elements 1 to 5.
  uint8_t formatFlags[6] = {};
  // Writers take only selected objects.
  uint8_t selectedOnly = 0;
  // Export constrained meshes (when asMesh is off).
  uint8_t asConstrainedMesh = 0;
  // STL export: binary, else ASCII.
  uint8_t binaryFormat = 1;
  // Point-cloud export: write point normals.
  uint8_t withNormals = 1;
  // Scan import: undo each scan's turntable rotation and link the scans of
  // one file for alignment.
  uint8_t useScanAxis = 1;
  uint8_t options3[1] = {1};
  // Point-cloud export: write point colours.
  uint8_t withColors = 0;
  // Point-cloud export: one file per object, named after the object.
  uint8_t filePerObject = 0;
  uint8_t options3b[3] = {1, 1, 1};
  uint8_t fileNameFromObject = 0;
  int32_t options4Int = 4;
  // Column layout of point-cloud text.
  int32_t columnLayout = 0;
  int32_t options4IntsB[2] = {0, 3};
  float options4Floats[3] = {20.0f, 2.0f, 1.0f};
  uint8_t reserved2[4] = {};
  uint8_t options5[2] = {1, 0};
  float options6[2] = {75.0f, 10.0f};
  // Scan import: the steepness, in degrees, for deleteBadFaces.
  float badFaceAngle = 5.0f;
  float options6b = 5.0f;
  uint8_t options7[9] = {0, 1, 1, 0, 0, 1, 1, 0, 0};
  // Image to export (image file types).
  int32_t imageId = -1;
  // File-type id; 0 lets the kernel take it from the path's extension.
  int32_t fileType = 0;
  // 0 texture coordinates per vertex, 1 per face corner.  The native
  // readers get its address.
  int32_t textureMode = 0;
  // Binary STL import: 4 or 5 read facet colours from the attribute word.
  int32_t stlColorLayout = 1;
  // Point-cloud import: keep every (skipLines + 1)-th line.
  int32_t skipLines = 0;
  uint8_t options9[2] = {0, 0};
  float optionFloat = 1.0f;
  // Image import: make the image grey, stretch or equalise its grey range,
  // also build a height-grid mesh from it.
  uint8_t imageToGrey = 0;
  uint8_t imageStretchGrey = 0;
  uint8_t imageEqualizeGrey = 0;
  uint8_t imageAsHeightGrid = 0;
  // The height grid: columns, rows, width in scene units, height of a white
  // pixel.
  int32_t gridColumns = 1000;
  int32_t gridRows = 1000;
  float gridSize = 1000.0f;
  float gridHeight = 100.0f;
  uint8_t optionByte2 = 0;
  int32_t options12Ints[2] = {0, 0};
  float options12FloatA = 1.0f;
  int32_t options12Int = 0;
  float options12FloatB = 1.0f;
  int32_t options12IntsB[3] = {0, 0, 0};
  uint8_t options13[2] = {0, 0};

  // Every field back to its default, the path emptied.
  void Reset() { *this = twImportExportData(); }
  // The path's units up to its terminator; the whole field when it has none.
  std::u16string_view PathUnits() const
  {
    size_t units = 0;
    while (units < size_t(kPathUnits) && path[units])
      ++units;
    return {path, units};
  }
};

static_assert(sizeof(twImportExportData::path) == 4096);
// The field order with natural alignment; a change here is a change of the
// layout that every module compiles against.
static_assert(offsetof(twImportExportData, options2) == 5120);
static_assert(offsetof(twImportExportData, asPointCloud) == 5137);
static_assert(offsetof(twImportExportData, asConstrainedMesh) == 5146);
static_assert(offsetof(twImportExportData, badFaceAngle) == 5204);
static_assert(offsetof(twImportExportData, stlColorLayout) == 5236);
static_assert(offsetof(twImportExportData, options4Int) == 5160);
static_assert(offsetof(twImportExportData, imageId) == 5224);
static_assert(offsetof(twImportExportData, fileType) == 5228);
static_assert(offsetof(twImportExportData, textureMode) == 5232);
static_assert(offsetof(twImportExportData, gridColumns) == 5256);
static_assert(sizeof(twImportExportData) == 5312);
