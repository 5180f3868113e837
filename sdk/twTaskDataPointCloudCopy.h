#pragma once
// The record of the point-cloud copy task (0x100C), which no module of this
// system registers.  Operation codes in the header: 0 copy the selected
// points into a new cloud, 1 cut them out into one.

#include "twTaskData.h"

class twTaskDataPointCloudCopy : public twTaskData {
public:
  static constexpr int kTaskId = 0x100C;

  twTaskDataPointCloudCopy() { targetKind = 0x11000000; }
};
