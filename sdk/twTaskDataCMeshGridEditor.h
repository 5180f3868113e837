#pragma once
// The record of the control-mesh grid editor task (0x7000), which no module
// of this system registers.  Operation codes in the header: 0 control mesh
// to the grid interior, 1 to the grid boundary, 2 from the grid interior,
// 3 from the grid boundary.

#include "twTaskData.h"

class twTaskDataCMeshGridEditor : public twTaskData {
public:
  static constexpr int kTaskId = 0x7000;

  twTaskDataCMeshGridEditor() { targetKind = 0x1A000000; }
};
