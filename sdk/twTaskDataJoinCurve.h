#pragma once
// The record of the curve joining task (0x5006), which no module of this
// system registers.  Operation codes in the header: 0 join the selected
// curves, 2 join every curve connected to the selection, 3 join at every
// connection node that two curves meet.

#include "twTaskData.h"

class twTaskDataJoinCurve : public twTaskData {
public:
  static constexpr int kTaskId = 0x5006;

  twTaskDataJoinCurve() { targetKind = 0x13000000; }
};
