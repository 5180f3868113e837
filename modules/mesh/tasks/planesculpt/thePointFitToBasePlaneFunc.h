#pragma once
// Projects each walked vertex onto the analytic base plane, read afresh
// for every mesh (the manager makes the plane when it is missing).

#include "thePlaneFitFuncBase.h"

class thePointFitToBasePlaneFunc : public thePlaneFitFuncBase {
public:
  thePointFitToBasePlaneFunc() : thePlaneFitFuncBase(0) {}
  void Begin() override;
  bool Apply(int vertex) override;
};
