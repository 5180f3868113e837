#pragma once
// The record of the mesh deletion task (0x200B).  Operation codes in the
// header: 0 the selected meshes, 1 one mesh by index, 2 the selected faces,
// 6 the control mesh, 8 control faces, 10 and 12 by the plane's region, 14
// remesh.

#include "twPlane3f.h"
#include "twTaskData.h"

class twTaskDataDeleteMesh : public twTaskData {
public:
  static constexpr int kTaskId = 0x200B;

  twTaskDataDeleteMesh() = default;

  int32_t meshIndex = 0;
  twPlane3f plane;
  // Compact each mesh after its selected faces are deleted.
  bool compactAfterDelete = true;
};
