#pragma once
// The unit task (4): sets the scene's unit or the selected meshes' units,
// or rescales the selected meshes into another unit.

#include "twTaskAdaptor.h"

class twTaskConvertUnit : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 4;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
