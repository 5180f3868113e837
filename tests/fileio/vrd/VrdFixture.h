#pragma once
// Builds VRD files in memory from the format's layout, independently of
// the reader: the binary document with its header, scan records and
// optional names block, and scanner-like frames of a measured patch; and
// what the module tests expect to find of that patch in a scene.

#include "twVec3.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

struct VrdEntry {
  char marker;  // 'S' starts a scan line and carries no values
  int32_t a = 0, b = 0, c = 0;
};

struct VrdRecord {
  int32_t kind = 0;
  int32_t resolution[3] = {1000, 1000, 1000};
  int32_t stepsPerTurn = 0;
  int32_t position = 0;
  std::vector<VrdEntry> stream;
  // Written as the vertex count; by default the entries other than "S".
  std::optional<int32_t> statedVertices;
  // The words of the face list after the face count, as written (counts,
  // vertex numbers, "RLOC" colour words).
  std::vector<int32_t> faceWords;
  // Written as the face count; by default the entries added.
  std::optional<int32_t> statedFaces;
  int32_t facesAdded = 0;

  void Line() { stream.push_back({'S'}); }
  void Valid(int32_t a, int32_t b, int32_t c) { stream.push_back({'V', a, b, c}); }
  void Invalid(int32_t a, int32_t b, int32_t c) { stream.push_back({'I', a, b, c}); }
  void Triangle(int32_t p, int32_t q, int32_t r);
  void Quad(int32_t p, int32_t q, int32_t r, int32_t s);
  // A colour word before the next face entry.
  void Colour(int32_t rgb);
};

struct VrdLayoutOptions {
  std::string firstLine = "Ostrel Tessaryn Works Dr.VELMO Document";
  std::string secondLine = "BINARY";
  // The optional second background colour ("1LCB") in the header.
  bool secondBackground = true;
  bool namesBlock = false;
  std::string byteOrder = "IIII";
};

// The file's bytes.
std::string VrdBinary(const std::vector<VrdRecord>& records, const VrdLayoutOptions& options = {});
// Offset of the first "{CSR" a file of these options carries.
size_t VrdFirstRecordOffset(const VrdLayoutOptions& options);

// A flat patch as the scanner's dump stores a planar frame: `lines` scan
// lines of `columns` points (u = column x pitch, v = line x pitch, w =
// depth, in steps), turned about the vertical axis by position / steps per
// turn and truncated to steps; triangles over the columns 1 .. columns - 2
// only, so the first and last point of each line belong to no face.
VrdRecord VrdScannerFrame(int lines, int columns, int32_t pitch, int32_t depth, int32_t stepsPerTurn,
                          int32_t position);

// A flat scan to clean up, in steps of 1/1000 inch at a depth of 500: a
// body of 16 x 16 grid quads (100 steps) with slivers (smallest angle near
// 2.3 degrees) hanging off its lower rim and one inside it, where its
// removal leaves a hole; a thin face beside them whose smallest angle
// (about 9 degrees) is no sliver's; and, apart from the body, a piece of
// 4 faces, under 1 % of the scan's faces.  The centroids of the faces
// (in inches) are listed by the part they belong to.
struct VrdCleanupScan {
  VrdRecord record;
  std::vector<twVec3f> body;
  std::vector<twVec3f> slivers;
  std::vector<twVec3f> piece;
  // Vertices of each part that no other part uses.
  int bodyVertices = 0;
  int sliverVertices = 0;
  int pieceVertices = 0;
};
VrdCleanupScan VrdCleanupScanFrame();

class twPointSet;
struct twImportExportData;

// A text file of these lines, each ended with "\r\n".
std::string VrdLines(std::initializer_list<std::string> lines);

// The import options of the module tests: the file as meshes, or as point
// clouds.
void VrdAsMesh(twImportExportData& request);
void VrdAsPoints(twImportExportData& request);

// The patch the module tests import: lines 0-3, columns 0-5, 100 steps
// apart at a depth of 500 steps; the scanner counts 1000 steps per inch.
namespace VrdPatch {
constexpr int kLines = 4;
constexpr int kColumns = 6;
constexpr int kPitch = 100;
constexpr int kDepth = 500;
// The faced points (columns 1 .. kColumns - 2) in scene units, `unit`
// scene units to the inch.
std::vector<twVec3f> FacedPoints(float unit);
}  // namespace VrdPatch

// The points of the set's live elements.
std::vector<twVec3f> VrdLivePoints(twPointSet& set);
// Every point lies within `tolerance` of a distinct expected point.
void VrdExpectSamePoints(const std::vector<twVec3f>& got, const std::vector<twVec3f>& want, float tolerance);
