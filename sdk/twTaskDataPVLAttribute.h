#pragma once
// The record of the per-vertex layer attribute task (0x2033), which no
// module of this system registers: requesters build it only when the task
// manager can make one.  `value` names what the task is to do with the
// active layer (the plane projections send 8, 9 and 12 while a plane moves
// and when it is dropped; the morphing task's layer transfer sends 23);
// the switch word qualifies it.

#include "twTaskData.h"

#include <cstdint>

class twTaskDataPVLAttribute : public twTaskData {
public:
  static constexpr int kTaskId = 0x2033;

  twTaskDataPVLAttribute() { targetKind = 0x12000000; }

  int32_t value = 0;
  int32_t switchWord = 0;
};
