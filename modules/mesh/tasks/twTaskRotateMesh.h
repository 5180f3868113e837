#pragma once
// The rotate task (0x2025): turns meshes, their frames and centres about a
// pivot; the rotation it used is written back into the record.

#include "twTaskAdaptor.h"

class twTaskRotateMesh : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x2025;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
