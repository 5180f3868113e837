#pragma once
// The non-linear deformation task (0x2005): stretches, tapers, bulges or
// scales every mesh along the first axis of the record's frame.

#include "twTaskAdaptor.h"

class twTaskMeshNonLinearXform : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x2005;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
