/*
 * Hands each walked marker to the manager and returns true even without one.
 */
#include "twMoveMarkerToTargetFunc.h"

#include "twMarkerMgr.h"

bool twMoveMarkerToTargetFunc::Apply(int marker)
{
  if (markerMgr_)
    markerMgr_->MoveMarkerToTarget(marker);
  return true;
}
