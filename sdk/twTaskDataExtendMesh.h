#pragma once
// The record of the mesh extension task (0x2015), which thickens meshes
// into shells.  Operation codes in the header: 0 the selected meshes,
// 1 nothing, 2 the mesh at meshIndex.  New records are copies of the
// task's default record.

#include "twTaskData.h"

#include <cstdint>

class twTaskDataExtendMesh : public twTaskData {
public:
  static constexpr int kTaskId = 0x2015;

  // 0 the offset copy only, 1 also close the gap at every hole rim; other
  // values extend nothing.
  int32_t closing = 0;
  int16_t meshIndex = 0;
  // Offset along the vertex normals.
  float distance = 0.0f;
  // Carried and copied; nobody reads them.
  int32_t reserved[5] = {0, 0, 0, 0, 0};
};
