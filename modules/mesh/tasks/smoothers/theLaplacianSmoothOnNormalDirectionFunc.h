#pragma once
// Moves each vertex only along its stored normal, onto the projection of
// its ring mean on the normal line: bumps flatten while the vertices keep
// their spacing across the surface.

#include "thePositionSmoother.h"

class theLaplacianSmoothOnNormalDirectionFunc : public thePositionSmoother {
public:
  // factor: kept for the callers that pass it; the step and the factor do
  // not change the move.
  theLaplacianSmoothOnNormalDirectionFunc(float step, float factor, bool reConstrainMoved);
  bool Apply(int v) override;

  float factor() const { return factor_; }

private:
  float factor_;
};
