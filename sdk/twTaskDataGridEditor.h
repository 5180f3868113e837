#pragma once
// The record of the grid editor task (0x6008), which no module of this
// system registers.  Operation code 1 in the header runs the grid command:
// 4096 reset, 4099 update, 4101 rotate, 4102 sync, 4105 and 4106 lock and
// unlock grid points, 4107 and 4108 lock and unlock the resolution, 4109
// invert the resolution lock, 4110 resolution by value, 4111 double, 4112
// half, 4113 add, 4114 subtract, 4116 to 4118 even the resolution to the
// average, maximum or minimum, 4119 propagate the resolution, 4120 sync and
// 4121 propagate T-joints, 12289 relax, 12290 relax the boundary.

#include "twTaskData.h"

#include <cstdint>

class twTaskDataGridEditor : public twTaskData {
public:
  static constexpr int kTaskId = 0x6008;

  twTaskDataGridEditor() { targetKind = 0x14000000; }

  // The control-mesh-to-patch task ends with 4097.
  int32_t gridCommand = 0;
  int32_t relaxLoopCount = 1;
  bool relaxCheckValidFace = true;
  bool relaxCheckNormal = true;
  int32_t uResolution = 1;
  int32_t vResolution = 1;
  // Which directions the resolution commands change.
  bool uSwitch = true;
  bool vSwitch = true;
};
