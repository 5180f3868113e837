#pragma once
// The record of the texture-map task (0x202A), registered by twImageMgr.
// It has no operation code: the task bakes the maps the switches select,
// for control meshes when the target kind is 0x1A000000, else for meshes,
// and writes them under <imageBasePath>/<imageBaseName>...  The texts are
// UTF-16, each array holding its terminating zero.  New records are copies
// of the default record.

#include "twTaskData.h"

#include <cstdint>

class twTaskDataCreateMeshTextureMap : public twTaskData {
public:
  static constexpr int kTaskId = 0x202A;
  static constexpr int kTextUnits = 1024;

  twTaskDataCreateMeshTextureMap()
  {
    taskId = -1;
    runMode = 2;
    targetKind = 0x12000000;
  }

  // Control meshes: bring every level of detail in line before baking.
  bool autoSyncLOD = true;
  bool compositeColorMap = true;
  bool individualColorMaps = false;
  bool uvLayoutMap = true;
  bool globalNormalMap = false;
  bool leftHandTangentNormalMap = false;
  bool rightHandTangentNormalMap = false;
  bool displacementMap8Bit = false;
  bool displacementMap16Bit = false;
  bool displacementMapFloat = false;
  bool unsignedErrorMap = false;
  bool signedErrorMap = false;
  bool specularMap = false;
  bool transparencyMap = false;
  int32_t mapWidth = 512;   // pixels
  int32_t mapHeight = 512;  // pixels
  // Triangles with a longer UV edge are not drawn into the maps.
  float maxUVLength = 0.1f;
  char16_t imageBasePath[kTextUnits] = {};
  char16_t imageBaseName[kTextUnits] = {};
  // Control meshes: anything but 0 stops after the base rasterization.
  int32_t baseOnly = 0;
};
