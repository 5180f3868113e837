#pragma once
// The record of the plane-sculpt task (0x200E).  Operation codes in the
// header: 0 stretch the selected meshes between the source planes and the
// moved target planes, 3 project the hole rims of the selected meshes onto
// `projectionPlane`; 1 and 2 do nothing.  The plane lists belong to the
// record class the task creates (twTaskDataPlaneSculptMeshImpl); a copy
// keeps the destination's own count.

#include "twPlane3f.h"
#include "twTaskData.h"

#include <cstdint>

class twTaskDataPlaneSculptMesh : public twTaskData {
public:
  static constexpr int kTaskId = 0x200E;

  twTaskDataPlaneSculptMesh() { targetKind = 0x12000000; }
  twTaskDataPlaneSculptMesh(const twTaskDataPlaneSculptMesh&) = delete;
  twTaskDataPlaneSculptMesh& operator=(const twTaskDataPlaneSculptMesh&) = delete;

  // Planes in each of the two lists.
  int32_t planeCount = 0;
  twPlane3f* sourcePlanes = nullptr;
  twPlane3f* targetPlanes = nullptr;
  twPlane3f projectionPlane;
};

// The record the task creates: it owns two lists of `count` default planes.
class twTaskDataPlaneSculptMeshImpl : public twTaskDataPlaneSculptMesh {
public:
  explicit twTaskDataPlaneSculptMeshImpl(int count)
  {
    planeCount = count > 0 ? count : 0;
    sourcePlanes = new twPlane3f[static_cast<size_t>(planeCount)];
    targetPlanes = new twPlane3f[static_cast<size_t>(planeCount)];
  }
  ~twTaskDataPlaneSculptMeshImpl() override
  {
    delete[] sourcePlanes;
    delete[] targetPlanes;
  }
};
