#pragma once
// The record of the grey image editing task (0x9003), which edits a float
// grey image in place.  The operation code in the header selects one of
// fifteen operations: 0 normalise by the maximum, 1-4 range maps, 5
// threshold, 6 stretch, 7 three-point map, 8 statistics map, 9 deviation
// map, 10 median repair, 11 row gap filling, 12 median despeckle, 13 to
// integers, 14 false colour.  New records are copies of the task's default
// record.

#include "twTaskData.h"

class twTaskDataEditMonoImage : public twTaskData {
public:
  static constexpr int kTaskId = 0x9003;

  twTaskDataEditMonoImage()
  {
    taskId = -1;
    targetKind = -1;
    runMode = 2;
  }

  int32_t imageId = 0;
  // The second float image of operations 10 and 11.
  int32_t secondImageId = 0;
  // Upper level, threshold, mean or scale, by operation.
  float high = 0.0f;
  // Middle level or standard deviation, by operation.
  float mid = 0.0f;
  // Lower level, replacement value or tolerance, by operation.
  float low = 0.0f;
};
