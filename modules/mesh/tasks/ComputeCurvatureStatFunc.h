#pragma once
// Per-mesh statistics of k1, k2, Gaussian and mean curvature (vertex
// attributes 52-55): minimum, maximum, mean and standard deviation over the
// mesh's live vertices, stored as the attributes' parameters 2 to 5.  Begin
// and End run once per mesh, so each mesh gets figures of its own.

#include "twPointFunc.h"

class ComputeCurvatureStatFunc : public twPointFunc {
public:
  static constexpr int kQuantities = 4;

  void Begin() override;
  bool Apply(int vertex) override;
  void End() override;

private:
  const float* values_[kQuantities] = {};
  double minimum_[kQuantities] = {};
  double maximum_[kQuantities] = {};
  double sum_[kQuantities] = {};
  double sumOfSquares_[kQuantities] = {};
};
