#pragma once
// The record of the per-vertex attribute task (0x2032), which no module of
// this system registers: requesters build it only when the task manager
// can make one.  `value` names what the task is to do with the vertices
// (the plane input projection sends 23 while the plane moves and 25 when it
// is made final).

#include "twTaskData.h"

#include <cstdint>

class twTaskDataPerVertexAttribute : public twTaskData {
public:
  static constexpr int kTaskId = 0x2032;

  twTaskDataPerVertexAttribute() { targetKind = 0x12000000; }

  int32_t value = 0;
};
