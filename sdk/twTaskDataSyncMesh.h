#pragma once
// The record of the sync task (0x2026).  Operation codes in the header:
// 0 sync the selected meshes, 1 apply their transforms.

#include "twTaskData.h"

#include <cstdint>

class twTaskDataSyncMesh : public twTaskData {
public:
  static constexpr int kTaskId = 0x2026;

  twTaskDataSyncMesh() { targetKind = 0x12000000; }

  // Requesters set 0; the task does not read it.
  int32_t scope = 0;
};
