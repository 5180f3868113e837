#pragma once
// The record of the curvature task (0x2030): the header alone, operation
// code 0.  The task writes principal curvatures and directions of the
// selected meshes into vertex attributes 51-55, 59 and 60.

#include "twTaskData.h"

class twTaskDataMeshCurvature : public twTaskData {
public:
  static constexpr int kTaskId = 0x2030;
};
