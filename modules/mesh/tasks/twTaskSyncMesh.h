#pragma once
// The sync task (0x2026): moves the selected meshes back by their pending
// transforms and centres, or applies their transforms.

#include "twTaskAdaptor.h"

class twTaskSyncMesh : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x2026;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
