#pragma once
// The record of the point-cloud merge task (0x1004), which no module of
// this system registers: the selected clouds become one.  It has no
// operation code; the task reads only whether the clouds merged are
// removed afterwards.

#include "twTaskData.h"

class twTaskDataPointCloudMerge : public twTaskData {
public:
  static constexpr int kTaskId = 0x1004;

  twTaskDataPointCloudMerge() { targetKind = 0x11000000; }

  bool removeOriginal = false;
};
