#pragma once
// The curvature task (0x2030): principal curvatures and directions at every
// vertex of the selected meshes from a per-face fit of the second
// fundamental form to the vertex normals, area-weighted at the vertices,
// with their Gaussian and mean curvature and per-mesh statistics.

#include "twTaskAdaptor.h"

class twTaskMeshCurvature : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x2030;

  // A fresh record given the module's default record's values.
  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  // Nothing is copied unless both records are twTaskDataMeshCurvature records.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
