#pragma once
// The record of the plane cut task (0x2017).  Operation codes in the header:
// 0 cut with `plane`; 1 cut at the plane widget, which the plane tool turns
// into 0 with the widget's plane before the task runs.  New records are
// copies of the task's default record, so the side and the fine-cut switch
// set there reach every later cut.

#include "twPlane3f.h"
#include "twTaskData.h"

#include <cstdint>

class twTaskDataPlaneCutMesh : public twTaskData {
public:
  static constexpr int kTaskId = 0x2017;

  twTaskDataPlaneCutMesh() { targetKind = 0x12000000; }

  // Fine cuts: 0 keep both sides, 1 delete the positive side, 2 the
  // negative side.
  int32_t deleteSide = 0;
  // false: a coarse cut, or the split in two.
  bool fineCut = true;
  bool splitInTwo = false;
  twPlane3f plane;
};
