#pragma once
// The attribute smoothing task (0x2010): smooths one vertex attribute other
// than the positions (normals, the weight field, UV layers, colours, colour
// intensity, layer masks) over the vertices its scope names, with the hole
// rims fixed while it runs.

#include "twTaskAdaptor.h"

class twTaskSmoothMeshAttribute : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x2010;

  // A fresh record given the module's default record's values.
  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  // Nothing is copied unless both records are twTaskDataSmoothMeshAttribute records.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
