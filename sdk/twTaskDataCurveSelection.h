#pragma once
// The record of the curve selection task (0x5003), which no module of this
// system registers.  Operation codes in the header: 1 select, 3 unselect,
// 4 select all, 5 clear, 6 invert, 7 select questionable curves.  The seed
// fill settings are options of the default record: they change no
// selection until a select runs.

#include "twTaskData.h"

#include <cstdint>

class twTaskDataCurveSelection : public twTaskData {
public:
  static constexpr int kTaskId = 0x5003;

  twTaskDataCurveSelection() { targetKind = 0x13000000; }

  // 4 seed fill, 5 seed fill over broken curves, 6 seed fill over
  // intersected curves, 7 all broken curves.
  int32_t seedFillMode = 4;
  int32_t seedFillRings = 1;
};
