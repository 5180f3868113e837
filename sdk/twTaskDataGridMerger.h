#pragma once
// The record of the grid merging task (0x6009), which no module of this
// system registers.  Operation code 0 in the header makes a control mesh
// from the grid.

#include "twTaskData.h"

class twTaskDataGridMerger : public twTaskData {
public:
  static constexpr int kTaskId = 0x6009;

  twTaskDataGridMerger() { targetKind = 0x14000000; }
};
