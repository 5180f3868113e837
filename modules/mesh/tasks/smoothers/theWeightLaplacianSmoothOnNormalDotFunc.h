#pragma once
// The one-sided smoother with each vertex's step scaled by its weight.

#include "theLaplacianSmoothOnNormalDotFunc.h"

class theWeightLaplacianSmoothOnNormalDotFunc : public theLaplacianSmoothOnNormalDotFunc {
public:
  theWeightLaplacianSmoothOnNormalDotFunc(int attribute, int weightAttribute, float step, bool outer,
                                          bool reConstrainMoved);
};
