#pragma once
// The sculpt task (0x200D): offsets along normals or a fixed direction,
// measured from the start, reference or current positions, weighted and
// monotone; the control-surface band operations; the plane displacement.

#include "twTaskAdaptor.h"

class twTaskSculptMesh : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x200d;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
