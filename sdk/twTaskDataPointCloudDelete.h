#pragma once
// The record of the point-cloud deletion task (0x1002).  Operation codes in
// the header: 0 and 1 the selected point clouds (1 with the tree's object
// index), 2 the selected points.

#include "twTaskData.h"

class twTaskDataPointCloudDelete : public twTaskData {
public:
  twTaskDataPointCloudDelete() { targetKind = 0x11000000; }

  int32_t objectIndex = 0;
};
