#pragma once
// A Laplacian step in one coordinate only (axis 0 x, 1 y, 2 z; any other
// axis moves nothing).  The weighted variant derives from it.

#include "thePositionSmoother.h"

class theLaplacianDirectionalSmoothVec3fFunc : public thePositionSmoother {
public:
  theLaplacianDirectionalSmoothVec3fFunc(int attribute, int axis, float step, bool reConstrainMoved);
  bool Apply(int v) override;

  int axis() const { return axis_; }

protected:
  theLaplacianDirectionalSmoothVec3fFunc(int attribute, int weightAttribute, int axis, float step,
                                         bool reConstrainMoved);

private:
  int axis_;
};
