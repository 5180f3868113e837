#pragma once
// The record of the patch subdivision task (0x6002), which no module of
// this system registers; its requester sets no field.

#include "twTaskData.h"

class twTaskDataPatchSubdivide : public twTaskData {
public:
  static constexpr int kTaskId = 0x6002;

  twTaskDataPatchSubdivide() { targetKind = 0x14000000; }
};
