#pragma once
// The record of the countersink fitting task (0x3003), which no module of
// this system registers.  A countersink is found step by step on the
// default record, so that the layer and ring counts set before apply; the
// operation code in the header is the task's own.

#include "twTaskData.h"

#include <cstdint>

class twTaskDataFitCounterSink : public twTaskData {
public:
  static constexpr int kTaskId = 0x3003;

  // 0 top plane, 1 bottom plane, 2 layer circles, 3 cone centre point,
  // 4 cone, 5 the whole countersink.
  int32_t step = 0;
  int32_t seedFillRings = 0;
  int32_t layerCount = 0;
};
