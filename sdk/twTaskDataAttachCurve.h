#pragma once
// The record of the curve attaching task (0x5008), which no module of this
// system registers.  Operation code 0 in the header; the mode says what is
// attached.

#include "twTaskData.h"

#include <cstdint>

class twTaskDataAttachCurve : public twTaskData {
public:
  static constexpr int kTaskId = 0x5008;

  twTaskDataAttachCurve() { targetKind = 0x13000000; }

  // 0 all curves, 3 all connection nodes.
  int32_t attachMode = 0;
};
