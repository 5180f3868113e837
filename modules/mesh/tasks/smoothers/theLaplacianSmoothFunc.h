#pragma once
// Smooths a per-vertex field toward its mean over each vertex's ring set:
// the float field (T = U = float) or a UV layer (T = U = twVec2f).  T is the
// element type of the attribute, U the type the mean is formed in.

#include "theSmoother.h"
#include "twVertexRings.h"

template <class T, class U>
class theLaplacianSmoothFunc : public theSmoother {
public:
  theLaplacianSmoothFunc(int attribute, float step);

  void Begin() override;
  bool ProcessAll(int) override;
  bool Apply(int vertex) override;

  const int attribute;
  const float step;

protected:
  // Set by the weighted form: each vertex's step is scaled by its weight.
  const float* weights_ = nullptr;

private:
  twVertexRings rings_;
  T* data_ = nullptr;
};
