#pragma once
// The record of the primitive fitting task (0x3000), which no module of
// this system registers.  Operation codes in the header: the primitive to
// fit, 3 plane, 5 sphere, 6 cylinder.

#include "twTaskData.h"

#include <cstdint>

class twTaskDataFitPrimitive : public twTaskData {
public:
  static constexpr int kTaskId = 0x3000;

  // What the primitive is fitted to: 0 the selected point clouds, 1 the
  // selected points, 3 the selected meshes, 4 the selected faces, 7 the
  // selected markers.
  int32_t source = 0;
};
