#pragma once
// TheCollectPatchBoundaryCurveFunc: the curves that bound the composite
// surfaces, gathered over the composite-surface manager.  A curve shared
// by two surfaces is named once.

#include <set>

class twCompSurfaceMgr;

class TheCollectPatchBoundaryCurveFunc {
public:
  // Walks every surface of the manager; the curve ids in ascending order.
  static std::set<int> Collect(twCompSurfaceMgr& surfaces);
};
