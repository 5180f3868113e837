#pragma once
// theHidePatchFunc: hides (hide on) or shows (hide off) every composite
// surface it visits, without the ObjectChanged notice: the patch tools
// redraw once after the whole walk.

#include "twCompSurfaceFunc.h"

class theHidePatchFunc : public twCompSurfaceFunc {
public:
  explicit theHidePatchFunc(bool hide) : hide_(hide) {}
  bool Apply(twCompSurfaceMgr& manager, int surface) override;

private:
  bool hide_;
};
