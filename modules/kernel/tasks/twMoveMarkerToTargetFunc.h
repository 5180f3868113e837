#pragma once
// Moves each walked marker to the target set when it was placed.  Walked by
// the marker manager itself, which hands the functor over; without a
// manager nothing walks it.

#include "twMarkerFunc.h"

class twMarkerMgr;

class twMoveMarkerToTargetFunc : public twMarkerFunc {
public:
  explicit twMoveMarkerToTargetFunc(twMarkerMgr* markerMgr) : markerMgr_(markerMgr) {}

  bool Apply(int marker) override;

private:
  twMarkerMgr* markerMgr_;
};
