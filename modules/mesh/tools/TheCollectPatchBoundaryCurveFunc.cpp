/*
 * Walks the manager's surfaces by index and merges their boundary curves into one set, which drops
 * repeats and keeps ids sorted.
 */
#include "TheCollectPatchBoundaryCurveFunc.h"

#include "twCompSurfaceMgr.h"

std::set<int> TheCollectPatchBoundaryCurveFunc::Collect(twCompSurfaceMgr& surfaces)
{
  std::set<int> curves;
  int surface = -1;
  for (bool more = surfaces.GetFirstObjectIndex(&surface); more; more = surfaces.GetNextObjectIndex(&surface))
    for (const int curve : surfaces.GetBoundaryCurves(surface))
      curves.insert(curve);
  return curves;
}
