#pragma once
// The record of the mesh deletion task (0x200B).  Operation codes in the
// header: 0 the selected meshes, 1 the mesh meshIndex, 2 the selected faces
// of the target kind, 3 the faces around the selected vertices, 4 nothing
// but the common end (meshes left without vertices are destroyed, as after
// every operation), 5 quick delete of whole selected pieces, 6 the selected
// constrained meshes, 8 their selected faces, 10 and 12 crop to the plane's
// ellipse and rectangle, 14 replace the selected region by a filled and
// smoothed patch.  twKernel's task makes its own subclass of it; new
// records start as copies of the default record.

#include "twPlane3f.h"
#include "twTaskData.h"

class twTaskDataDeleteMesh : public twTaskData {
public:
  static constexpr int kTaskId = 0x200B;

  twTaskDataDeleteMesh() = default;

  int32_t meshIndex = 0;
  // Operations 10 and 12: the region is the plane's frame with its u and v
  // extents; the distance from the plane does not count.
  twPlane3f plane;
  // Operations 2, 8 and 14: compact each mesh after its selected faces are
  // deleted.
  bool compactAfterDelete = true;
};
