#pragma once
// The edge collapse task (0x4002): merges the two ends of an edge of one
// mesh into one vertex at the record's parameter.

#include "twTaskAdaptor.h"

class twTaskCollapseEdge : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x4002;

  // A fresh record given the module's default record's values.
  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  // Nothing is copied unless both records are twTaskDataCollapseEdge records.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
