#pragma once
// The record of the reverse-orientation task (0x2021), which turns meshes
// inside out (face vertex order, vertex normals, hole loops).  Operation
// codes in the header: 0 the selected meshes, 1 the one mesh named by
// meshIndex, 2 the selected region.

#include "twTaskData.h"

#include <cstdint>

class twTaskDataReverseOrientation : public twTaskData {
public:
  static constexpr int kTaskId = 0x2021;

  twTaskDataReverseOrientation() { targetKind = 0x12000000; }

  // A 16-bit index in a 32-bit slot, as the requesters fill it.
  int16_t meshIndex = 0;
};
