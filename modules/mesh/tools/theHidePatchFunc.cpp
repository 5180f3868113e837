/*
 * Sets each visited surface's visibility, returning true every time.
 */
#include "theHidePatchFunc.h"

#include "twCompSurfaceMgr.h"

bool theHidePatchFunc::Apply(twCompSurfaceMgr& manager, int surface)
{
  manager.SetSurfaceVisible(surface, !hide_, false);
  return true;
}
