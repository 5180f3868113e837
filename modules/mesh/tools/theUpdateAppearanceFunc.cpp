/*
 * Passes each visited surface on to its manager's appearance update.
 */
#include "theUpdateAppearanceFunc.h"

#include "twCompSurfaceMgr.h"

bool theUpdateAppearanceFunc::Apply(twCompSurfaceMgr& manager, int surface)
{
  manager.UpdateAppearance(surface);
  return true;
}
