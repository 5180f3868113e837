#pragma once
// The morphing task (0x202C): fits the morphing source (the mesh manager's
// primary mesh) onto the target (its secondary mesh) through per-vertex
// tentacles, carries the target's colours, texture coordinates and
// distances over, and builds and detaches constrained meshes.

#include "twTaskAdaptor.h"

class twTaskCMeshMorph : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x202C;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
