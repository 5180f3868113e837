#pragma once
// The record of the hot-key status task (5): three words that the task
// only holds.

#include "twTaskData.h"

#include <cstdint>

class twTaskDataHotKeyStatus : public twTaskData {
public:
  static constexpr int kTaskId = 5;

  twTaskDataHotKeyStatus()
  {
    taskId = -1;
    targetKind = -1;
    runMode = 2;
  }

  int32_t words[3] = {0, 0, 0};
};
