#pragma once
// The record of the curve intersection and breaking task (0x5005), which no
// module of this system registers.  Operation codes in the header: 0 break
// at a location, 1 break at the connection nodes, 2 break the selected
// curves.

#include "twTaskData.h"

class twTaskDataIntersectCurve : public twTaskData {
public:
  static constexpr int kTaskId = 0x5005;

  twTaskDataIntersectCurve() { targetKind = 0x13000000; }
};
