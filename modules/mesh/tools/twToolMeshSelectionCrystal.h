#pragma once
// twToolMeshSelectionCrystal: the mesh selection tool that forwards the
// crystal request (task 0x1F00) on the selected meshes and refreshes their
// textures after it.

#include "twToolMeshSelection.h"

class twToolMeshSelectionCrystal : public twToolMeshSelection {
public:
  static constexpr int kTaskCrystal = 0x1F00;

  explicit twToolMeshSelectionCrystal(int objectKind);

  void Exit(bool sameGroup) override;
  // The crystal request runs here and answers what the run gave; without a
  // record nothing runs and the answer is false.
  bool OnTaskRequest(int taskId, twTaskData* data, bool wait) override;
};
