#pragma once
// The record of the curve detaching task (0x5007), which no module of this
// system registers.  Operation codes in the header: 0 all curves,
// 1 the selected curves.

#include "twTaskData.h"

class twTaskDataDetachCurve : public twTaskData {
public:
  static constexpr int kTaskId = 0x5007;

  twTaskDataDetachCurve() { targetKind = 0x13000000; }
};
