#pragma once
// The parallelogram blend of the Coons smoother without its acceptance
// test, every vertex's step scaled by its weight.

#include "thePositionSmoother.h"

class theWeightCoonsSmoothFunc : public thePositionSmoother {
public:
  theWeightCoonsSmoothFunc(int attribute, int weightAttribute, float step);
  void Begin() override;
  bool Apply(int v) override;
};
