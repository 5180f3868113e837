/*
 * Answers index lookups from three ordered maps, each under the one mutex that AddCurve also
 * takes. That mutex is not recursive, so these methods must not call one another while holding it.
 */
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

bool SnapCurveMgr::HasObject(int index)
{
  std::lock_guard lock(mutex_);
  return objects_.count(index) != 0;
}

int SnapCurveMgr::GetNumObjects()
{
  std::lock_guard lock(mutex_);
  return static_cast<int>(objects_.size());
}

twBasicObject* SnapCurveMgr::GetObject(int index)
{
  std::lock_guard lock(mutex_);
  const auto found = objects_.find(index);
  // The manager keeps ownership; AddCurve never replaces an existing object, so the pointer
  // outlasts the lock.
  return found == objects_.end() ? nullptr : found->second.get();
}

bool SnapCurveMgr::GetFirstObjectIndex(int* index)
{
  std::lock_guard lock(mutex_);
  if (objects_.empty() || !index)
    return false;
  *index = objects_.begin()->first;
  return true;
}

bool SnapCurveMgr::GetNextObjectIndex(int* index)
{
  std::lock_guard lock(mutex_);
  if (!index)
    return false;
  // Strictly greater, so the index need not exist: with objects 2 and 5, both 2 and 3 lead to 5.
  const auto next = objects_.upper_bound(*index);
  if (next == objects_.end())
    return false;
  *index = next->first;
  return true;
}
