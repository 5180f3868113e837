#include "SnapCurveMgr.h"

// A curve stands for one surface point wherever along it the cursor is.
bool SnapCurveMgr::GetCurveSurfacePoint(int curve, double, ConstrainedPoint* out)
{
  std::lock_guard lock(mutex_);
  const auto found = curves_.find(curve);
  if (found == curves_.end() || !out)
    return false;
  *out = found->second;
  return true;
}

bool SnapCurveMgr::HasCurveOnSurface(int index)
{
  std::lock_guard lock(mutex_);
  return onSurface_.count(index) != 0;
}
