#pragma once
// The edge feature selection task (0x2004): selects or deselects edge rings
// and loops along the quads of meshes.

#include "twTaskAdaptor.h"

class twTaskMeshEdgeFeatureSelect : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x2004;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
