#pragma once
// Moves each walked vertex towards the point of `plane` at its stored
// plane coordinates by its weight.

#include "thePlaneFitFuncBase.h"

class theWeightedPointUpdateByPlaneUVFunc : public thePlaneFitFuncBase {
public:
  theWeightedPointUpdateByPlaneUVFunc() : thePlaneFitFuncBase(kNeedsWeights | kNeedsPlaneCoords) {}
  bool Apply(int vertex) override;
};
