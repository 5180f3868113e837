#pragma once
// The record of the point-info task (0x1000): the point of a point cloud
// under a screen position of the current view, found in the view's point
// pick picture.  The operation code is not read.  New records start from
// the constructor, not from the default record.

#include "twTaskData.h"

#include <cstdint>

class twTaskDataPointInfo : public twTaskData {
public:
  static constexpr int kTaskId = 0x1000;

  twTaskDataPointInfo() { targetKind = -1; }

  // The screen position, in the view's pixels.
  double x = 0.0, y = 0.0;
  // Written by the task: the point set's index and the point's index in it
  // (both -1 until a pick is read), then the point's position.
  int32_t pointSet = -1;
  int32_t point = -1;
  double position[3] = {0.0, 0.0, 0.0};
};
