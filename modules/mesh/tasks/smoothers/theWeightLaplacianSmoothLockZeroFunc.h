#pragma once
// Smooths one layer-weight attribute (first layer attribute + layer number)
// toward its mean over each vertex's ring, each vertex's step scaled by its
// weight (weight attribute -1 or an absent one: the full step).  A zero
// weight is never raised; unlike the plain class, a vertex of one layer
// only is smoothed too.  T is the element type of the layers, U the type
// the step is formed in; the result is truncated back into T.

#include "theSmoother.h"
#include "twVertexRings.h"

template <class T, class U>
class theWeightLaplacianSmoothLockZeroFunc : public theSmoother {
public:
  theWeightLaplacianSmoothLockZeroFunc(int firstLayerAttribute, int layer, int weightAttribute, float step);

  void Begin() override;
  bool ProcessAll(int) override;
  bool Apply(int vertex) override;

  const int firstLayerAttribute;
  const int layer;
  const int weightAttribute;
  const float step;

private:
  twVertexRings rings_;
  T* chosen_ = nullptr;
  const float* weights_ = nullptr;
};
