#pragma once
// Moves only the vertices of sliver faces (a face with an interior angle
// below the limit), onto the way toward their ring mean; every other
// vertex stays.

#include "thePositionSmoother.h"

class theLaplacianSmoothSliverFunc : public thePositionSmoother {
public:
  theLaplacianSmoothSliverFunc(float step, float angleLimitDegrees, bool reConstrainMoved);
  bool Apply(int v) override;

  // Radians.
  float angleLimit() const { return angleLimit_; }

private:
  float angleLimit_;
};
