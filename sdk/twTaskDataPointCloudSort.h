#pragma once
// The record of the point-cloud sort task (0x1006), which the slice export
// requests before it reads a cloud's slices.  Operation code 1 with sort
// mode 1 asks for the slices of the cloud under objectIndex.

#include "twTaskData.h"

class twTaskDataPointCloudSort : public twTaskData {
public:
  static constexpr int kTaskId = 0x1006;

  twTaskDataPointCloudSort()
  {
    targetKind = -1;
    opCode = 1;
  }

  int32_t sortMode = 1;
  int32_t objectIndex = 0;
};
