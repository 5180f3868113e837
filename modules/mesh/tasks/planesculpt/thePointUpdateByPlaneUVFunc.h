#pragma once
// Puts each walked vertex on `plane` at the plane coordinates stored in
// the first texture-coordinate layer.

#include "thePlaneFitFuncBase.h"

class thePointUpdateByPlaneUVFunc : public thePlaneFitFuncBase {
public:
  thePointUpdateByPlaneUVFunc() : thePlaneFitFuncBase(kNeedsPlaneCoords) {}
  bool Apply(int vertex) override;
};
