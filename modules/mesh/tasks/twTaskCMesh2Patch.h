#pragma once
// The control-mesh-to-patch task (0x7001): turns the selected constrained
// meshes into curve-network nodes and curves on their constraining surface,
// then asks for the NURBS fit and the grid editor.

#include "twTaskAdaptor.h"

class twTaskCMesh2Patch : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x7001;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
