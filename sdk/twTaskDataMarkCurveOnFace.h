#pragma once
// The record of the task that marks curves on mesh faces (0x500E), which no
// module of this system registers.  Operation code 3 with mode 1 cuts the
// mesh roughly along the selected curve.

#include "twTaskData.h"

#include <cstdint>

class twTaskDataMarkCurveOnFace : public twTaskData {
public:
  static constexpr int kTaskId = 0x500E;

  twTaskDataMarkCurveOnFace() = default;

  int32_t mode = 0;
};
