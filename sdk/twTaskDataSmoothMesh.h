#pragma once
// The record of the smoothing task (0x200C).  Operation codes in the header:
// 0 every mesh of the target kind, 1 the selected meshes, 2 the selected
// vertices, 3 the vertices of the selected faces, 4 the one mesh named by
// meshIndex.  New records are copies of the task's default record, so the
// options set on the default record reach every later run.

#include "twTaskData.h"

#include <cstdint>

class twTaskDataSmoothMesh : public twTaskData {
public:
  static constexpr int kTaskId = 0x200C;

  twTaskDataSmoothMesh() { targetKind = 0x12000000; }

  // 0 positions, 1 normals, 2 the weight field, 3 colours, 6 colour
  // intensity, 8 the first UV layer, 12-16 layer weights and UV layers,
  // 20 nothing (only the normals are recomputed).
  int32_t smoothedQuantity = 0;
  // The position smoother for quantity 0 (5 point average, 6 area average).
  int32_t positionMethod = 0;
  int32_t meshIndex = 0;
  // Copied with the record; nobody reads it.
  int32_t reserved = 0;
  // With `weighted`: several position methods smooth from the backup.
  bool useBackup = false;
  // Every vertex's step is scaled by its weight (vertex attribute 31).
  bool weighted = false;
  // Operations 0 and 1 rescale each mesh to the volume it had before.
  bool preserveVolume = false;
  int32_t iterationCount = 1;
  // Position method 19: vertices whose attribute 75 exceeds it stay.
  float floatThreshold = 0.0f;
};
