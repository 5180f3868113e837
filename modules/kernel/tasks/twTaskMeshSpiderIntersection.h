#pragma once
// The spider intersection task (0x2008): planeCount planes that all hold
// the surface normal at the record's centre, turned about it by
// 180 / planeCount degrees each, and for every plane the section of
// `length` along the surface on both sides of the centre, as points in
// space and in the plane's (u, v) coordinates.  Each polyline runs from the
// end of front B through the centre to the end of front A.
//
// A record of another class, a negative plane count, or a centre without a
// position or surface normal answer false; otherwise true, with empty lists
// for the planes whose walk failed.  No mesh is changed.

#include "twTaskPlaneMeshIntersection.h"

class twTaskMeshSpiderIntersection : public twTaskPlaneMeshIntersection {
public:
  static constexpr int kTaskId = 0x2008;

  // A fresh record filled from the default record.
  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  // Every field, the nested lists element by element; both must be spider
  // records.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
