#pragma once
// Projects each walked vertex onto `plane`.

#include "thePlaneFitFuncBase.h"

class thePointFitToPlaneFunc : public thePlaneFitFuncBase {
public:
  thePointFitToPlaneFunc() : thePlaneFitFuncBase(0) {}
  bool Apply(int vertex) override;
};
