#pragma once
// The record of the curve deletion task (0x5004), which no module of this
// system registers: a request for it fails in the task manager.

#include "twTaskData.h"

class twTaskDataDeleteCurve : public twTaskData {
public:
  twTaskDataDeleteCurve() { targetKind = 0x13000000; }

  int32_t objectIndex = 0;
};
