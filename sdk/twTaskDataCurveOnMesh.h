#pragma once
// The record of the curve-on-mesh task (0x5002), which no module of this
// system registers.  The control-mesh-to-patch task runs it twice per mesh
// edge: operation 5 with the edge's first node, then operation 10 with its
// second; `result` is the curve id the task answers.

#include "twTaskData.h"

#include <cstdint>

class twTaskDataCurveOnMesh : public twTaskData {
public:
  static constexpr int kTaskId = 0x5002;

  twTaskDataCurveOnMesh() { targetKind = 0x13000000; }

  // A node id of the curve manager.
  int32_t node = -1;
  int32_t result = -1;
};
