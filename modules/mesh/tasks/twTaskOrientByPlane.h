#pragma once
// The orient-by-plane task (0x2022): moves the selected meshes so that the
// record's plane becomes the xy plane through the origin.

#include "twTaskAdaptor.h"

class twTaskOrientByPlane : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x2022;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
