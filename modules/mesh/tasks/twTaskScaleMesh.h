#pragma once
// The scale task (0x2024): scales every mesh or the selected ones along the
// axes of a frame about a pivot.

#include "twTaskAdaptor.h"

class twTaskScaleMesh : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x2024;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
