#pragma once
// Moves each walked vertex towards its projection on `plane` by its
// weight: 0 stays, 1 lands on the plane.

#include "thePlaneFitFuncBase.h"

class theWeightedPointFitToPlaneFunc : public thePlaneFitFuncBase {
public:
  theWeightedPointFitToPlaneFunc() : thePlaneFitFuncBase(kNeedsWeights) {}
  bool Apply(int vertex) override;
};
