#pragma once
// The mesh's own relaxation with each vertex's step scaled by its weight.

#include "theUseBuildinSmootherFunc.h"

class theWeightUseBuildinSmootherFunc : public theUseBuildinSmootherFunc {
public:
  theWeightUseBuildinSmootherFunc(int attribute, int weightAttribute, float step, unsigned mode);
  void Begin() override;

protected:
  float StepAt(int v) const override { return weights_ ? step_ * weights_[v] : step_; }

private:
  int weightAttribute_;
  const float* weights_ = nullptr;
};
