#pragma once
// The plain position smoother: every vertex steps toward the mean of its
// ring set.  Vertices read the positions already moved in the same pass.

#include "thePositionSmoother.h"

class theLaplacianSmoothVec3fFunc : public thePositionSmoother {
public:
  theLaplacianSmoothVec3fFunc(int attribute, float step, bool reConstrainMoved);
  bool Apply(int v) override;
};
