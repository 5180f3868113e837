#pragma once
// The screen-space triangle pick (0x2001): as 0x2000, except that in the
// 3-D view the point on the picked face is found on the screen rather than
// by the viewing ray.  The face's corners (vertex positions, attribute 27)
// are projected into a window triangle, the position's clamped barycentric
// weights in it are taken back to the face; every picked face therefore
// reports a point, faces seen edge-on included, and no walk is needed.
// The UV layouts work as in 0x2000.
//
// New records start from the constructor's values, not from the default
// record, which it shares with 0x2000.

#include "twTaskTriangleInfo.h"

class twTaskTriangleInfo2 : public twTaskTriangleInfo {
public:
  static constexpr int kTaskId = 0x2001;

  twTaskData* CreateTaskData() override;

protected:
  bool FindSurfacePoint(const twMeshFacePick& pick, twTaskDataTriangleInfo& record) override;
  int PositionAttribute(const twTaskDataTriangleInfo& record) const override;
};
