#pragma once
// theUpdateAppearanceFunc: brings the appearance of every composite surface
// it visits up to date, so that the patch and NURBS tools show the
// surfaces with their current materials and texture maps when entered.

#include "twCompSurfaceFunc.h"

class theUpdateAppearanceFunc : public twCompSurfaceFunc {
public:
  bool Apply(twCompSurfaceMgr& manager, int surface) override;
};
