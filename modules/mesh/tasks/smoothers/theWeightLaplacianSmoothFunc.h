#pragma once
// Smooths a per-vertex field toward its mean over each vertex's ring set,
// each vertex's step scaled by its weight: the float field (T = U = float)
// or a UV layer (T = U = twVec2f).  T is the element type of the attribute,
// U the type the mean is formed in.  The field may be the weights
// themselves; the weight is read before the value changes.  Weight
// attribute -1 (or an absent one) gives every vertex the full step.

#include "theLaplacianSmoothFunc.h"

template <class T, class U>
class theWeightLaplacianSmoothFunc : public theLaplacianSmoothFunc<T, U> {
public:
  theWeightLaplacianSmoothFunc(int attribute, int weightAttribute, float step);

  void Begin() override;

  const int weightAttribute;
};
