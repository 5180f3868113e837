#pragma once
// A Laplacian step toward a mean weighted by 1 - f of the neighbours, f a
// float vertex attribute: vertices whose f exceeds the threshold stay, and
// neighbours with f = 1 do not pull.

#include "thePositionSmoother.h"

class theLaplacianSmoothVec3fOnFloatFunc : public thePositionSmoother {
public:
  theLaplacianSmoothVec3fOnFloatFunc(int attribute, float step, int floatAttribute, float threshold,
                                     bool reConstrainMoved);
  void Begin() override;
  bool ProcessAll(int) override { return positions_ == nullptr || values_ == nullptr; }
  bool Apply(int v) override;

  int floatAttribute() const { return floatAttribute_; }
  float threshold() const { return threshold_; }

private:
  int floatAttribute_;
  float threshold_;
  const float* values_ = nullptr;
};
