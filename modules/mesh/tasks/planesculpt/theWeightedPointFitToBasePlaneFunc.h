#pragma once
// Moves each walked vertex towards its projection on the analytic base
// plane by its weight: 0 stays, 1 lands on the plane.

#include "thePlaneFitFuncBase.h"

class theWeightedPointFitToBasePlaneFunc : public thePlaneFitFuncBase {
public:
  theWeightedPointFitToBasePlaneFunc() : thePlaneFitFuncBase(kNeedsWeights) {}
  void Begin() override;
  bool Apply(int vertex) override;
};
