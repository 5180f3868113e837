#pragma once
// The record of the control-mesh-to-patch task (0x7001), registered by
// twMesh: only the header is used.  Operation code 0 turns the selected
// control meshes into curves on their constraining surface; any other code
// runs no conversion.

#include "twTaskData.h"

class twTaskDataCMesh2Patch : public twTaskData {
public:
  static constexpr int kTaskId = 0x7001;

  twTaskDataCMesh2Patch() { targetKind = -1; }
};
