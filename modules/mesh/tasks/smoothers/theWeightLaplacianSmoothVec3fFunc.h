#pragma once
// The plain position smoother with each vertex's step scaled by its weight.

#include "thePositionSmoother.h"

class theWeightLaplacianSmoothVec3fFunc : public thePositionSmoother {
public:
  theWeightLaplacianSmoothVec3fFunc(int attribute, int weightAttribute, float step, bool reConstrainMoved);
  bool Apply(int v) override;
};
