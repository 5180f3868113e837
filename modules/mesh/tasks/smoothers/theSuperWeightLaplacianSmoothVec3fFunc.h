#pragma once
// The smoother over several rings with each vertex's step scaled by its
// weight.

#include "theSuperLaplacianSmoothVec3fFunc.h"

class theSuperWeightLaplacianSmoothVec3fFunc : public theSuperLaplacianSmoothVec3fFunc {
public:
  theSuperWeightLaplacianSmoothVec3fFunc(int attribute, int weightAttribute, float step, int extraRings,
                                         bool reConstrainMoved);
};
