#pragma once
// Smooths the vertex normals toward the mean normal of each vertex's ring.
// The result is stored as it is: the mean of unit normals is shorter than
// one, and whoever wants unit normals recomputes or normalises them.

#include "theSmoother.h"
#include "twVertexRings.h"

class theLaplacianSmoothPointNormalFunc : public theSmoother {
public:
  explicit theLaplacianSmoothPointNormalFunc(float step);

  void Begin() override;
  bool ProcessAll(int) override;
  bool Apply(int vertex) override;

  const float step;

protected:
  // Set by the weighted form: each vertex's step is scaled by its weight.
  const float* weights_ = nullptr;

private:
  twVertexRings rings_;
};
