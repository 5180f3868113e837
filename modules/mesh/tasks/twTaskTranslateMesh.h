#pragma once
// The translate task (0x2023): moves the selected meshes, one mesh, or the
// unlocked vertices of the selected faces.

#include "twTaskAdaptor.h"

class twTaskTranslateMesh : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x2023;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
