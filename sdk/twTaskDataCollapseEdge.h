#pragma once
// The record of the edge collapse task (0x4002).  The edge runs between
// two vertices of one mesh, the smaller index first; t places the merged
// vertex at t * P(first) + (1 - t) * P(second).  The record has no
// operation code of its own: the mesh index stands where others keep it
// (the header's opCode is left unused).

#include "twTaskData.h"

#include <cstdint>

class twTaskDataCollapseEdge : public twTaskData {
public:
  static constexpr int kTaskId = 0x4002;

  int16_t meshIndex = 0;
  int32_t firstVertex = 0;
  int32_t secondVertex = 0;
  float t = 0.0f;
};
