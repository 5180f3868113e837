#pragma once
// The face feature selection task (0x2003): selects faces of the meshes by
// flood fills, triangle shape, dihedral angles, edge lengths, normal
// directions, islands and heights.

#include "twTaskAdaptor.h"

class twTaskMeshFaceFeatureSelect : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x2003;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
