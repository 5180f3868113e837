#pragma once
// The record of the composite-surface deletion task (0x6001), which no
// module of this system registers: a request for it fails in the task
// manager.

#include "twTaskData.h"

class twTaskDataPatchDelete : public twTaskData {
public:
  twTaskDataPatchDelete() { targetKind = 0x14000000; }

  int32_t objectIndex = 0;
};
