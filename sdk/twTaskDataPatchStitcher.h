#pragma once
// The record of the patch stitching task (0x6005), which no module of this
// system registers.  Operation code 0 in the header stitches the NURBS
// patches to the mesh.

#include "twTaskData.h"

class twTaskDataPatchStitcher : public twTaskData {
public:
  static constexpr int kTaskId = 0x6005;

  twTaskDataPatchStitcher() { targetKind = 0x14000000; }
};
