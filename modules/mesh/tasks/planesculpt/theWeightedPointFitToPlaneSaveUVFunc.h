#pragma once
// Stores each walked vertex's coordinates on `plane` in the first
// texture-coordinate layer, then moves the vertex towards its projection
// by its weight.  A later update puts it back at those coordinates on the
// plane wherever the plane has gone.

#include "thePlaneFitFuncBase.h"

class theWeightedPointFitToPlaneSaveUVFunc : public thePlaneFitFuncBase {
public:
  theWeightedPointFitToPlaneSaveUVFunc() : thePlaneFitFuncBase(kNeedsWeights | kMakesPlaneCoords) {}
  bool Apply(int vertex) override;
};
