#pragma once
// The smoothing task (0x200C): smooths one quantity carried by the vertices
// (positions, normals, the weight field, colours, a UV layer or layer
// weights) with a smoother chosen by the record, over the vertices its
// operation code names, for a number of passes; hole rims stay fixed unless
// bool flag 0x10D0D frees them, each mesh's volume can be restored, and the
// normals are recomputed after the positions moved.

#include "twTaskAdaptor.h"

class twTaskSmoothMesh : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x200C;

  // A fresh record given the module's default record's values.
  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  // Nothing is copied unless both records are twTaskDataSmoothMesh records.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
