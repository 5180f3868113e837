#pragma once
// The edge break task (0x4001): inserts a vertex on an edge of one mesh at
// the record's parameter and splits the faces on the edge.

#include "twTaskAdaptor.h"

class twTaskBreakEdge : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x4001;

  // A fresh record given the module's default record's values.
  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  // Nothing is copied unless both records are twTaskDataBreakEdge records.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
