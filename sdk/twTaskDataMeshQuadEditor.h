#pragma once
// The record of the quad mesh task (0x201B).  Operation codes in the
// header: 0 pair triangles into quads, 1 dissolve quads into their
// triangles.  New records are the default record's values.

#include "twTaskData.h"

#include <cstdint>

class twTaskDataMeshQuadEditor : public twTaskData {
public:
  static constexpr int kTaskId = 0x201B;

  // 0 every visible face of the selected meshes, 1 the selected faces of
  // every mesh.
  int32_t scope = 0;
};
