#pragma once
// The one-coordinate smoother with each vertex's step scaled by its weight.

#include "theLaplacianDirectionalSmoothVec3fFunc.h"

class theWeightLaplacianDirectionalSmoothVec3fFunc : public theLaplacianDirectionalSmoothVec3fFunc {
public:
  theWeightLaplacianDirectionalSmoothVec3fFunc(int attribute, int weightAttribute, int axis, float step,
                                               bool reConstrainMoved);
};
