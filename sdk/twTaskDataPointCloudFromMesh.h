#pragma once
// The record of the mesh-to-point-cloud task (0x1F04), which no module of
// this system registers.  Operation code 0 in the header samples the
// meshes of the element scope (0 the selected ones) into point clouds.

#include "twTaskData.h"

#include <cstdint>

class twTaskDataPointCloudFromMesh : public twTaskData {
public:
  static constexpr int kTaskId = 0x1F04;

  twTaskDataPointCloudFromMesh() { targetKind = 0x12000000; }

  int32_t scope = 0;
  // By the hosts' names: 0 eMeshToPointCloud, 1 eMeshToPointCloudDitherConst,
  // 2 eMeshToPointCloudDitherVariable.
  int32_t samplingMethod = 0;
  // Lengths in scene units.
  float minDistance = 0.0f;
  float maxDistance = 0.0f;
  float zDistance = 0.0f;
};
