#pragma once
// The record of the NURBS curve fitting task (0x500C), which no module of
// this system registers.  Operation codes in the header: 4 control-vertex
// count from the length reference, 5 from the curve's length, 6 update the
// count.

#include "twTaskData.h"

#include <cstdint>

class twTaskDataFitNURBSCurveToPolyLine : public twTaskData {
public:
  static constexpr int kTaskId = 0x500C;

  twTaskDataFitNURBSCurveToPolyLine() { targetKind = 0x13000000; }

  // The control-mesh-to-patch task asks for a fit with operation 0 and 1
  // here.
  int32_t numCV = 4;
};
