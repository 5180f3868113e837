#pragma once
// The record of the point-cloud deletion task (0x1002).  Operation codes in
// the header: 0 the selected point clouds, 1 the point cloud at objectIndex,
// 2 the selected points of every point cloud.  twKernel's task makes its own
// subclass of it; tasks accept any record of this class.

#include "twTaskData.h"

class twTaskDataPointCloudDelete : public twTaskData {
public:
  static constexpr int kTaskId = 0x1002;

  twTaskDataPointCloudDelete() { targetKind = 0x11000000; }

  // The point cloud of operation 1.
  int32_t objectIndex = 0;
};
