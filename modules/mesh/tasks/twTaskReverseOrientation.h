#pragma once
// The reverse-orientation task (0x2021): turns meshes, one mesh or the
// selected region inside out: face order, neighbours, normals, UV corners
// and hole loops.

#include "twTaskAdaptor.h"

class twTaskReverseOrientation : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x2021;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
