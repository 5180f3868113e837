#pragma once
// The record of the edge-curve clean-up task (0x500A).  No module of this
// system registers the task; the cut mesh task asks for a record before it
// trims along the selected curve and skips the clean-up without one.

#include "twTaskData.h"

#include <cstdint>

class twTaskDataCleanEdgeCurve : public twTaskData {
public:
  static constexpr int kTaskId = 0x500A;

  int32_t mode = 0;
};
