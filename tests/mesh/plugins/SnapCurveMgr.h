#pragma once
// A curve manager for the tests of curve snapping, which no module of the
// program offers, and the curve-information task's stand-in that points at
// it (CurveInfoStandIn).  A test names curves and curve-on-surface objects
// by index with the surface point each stands for; the manager answers
// those and nothing else.  Registered by the test module under 0x13000000;
// the test program reaches it through the module's export
// MeshToolTestCurves and uses only its virtual operations and the inline
// members below.

#include "ConstrainedPoint.h"
#include "twNeutralCurveMgr.h"
#include "twNeutralObjectMgr.h"

#include <map>
#include <mutex>

class SnapCurveMgr : public twNeutralObjectMgr, public twNeutralCurveMgr {
public:
  // --- Test side ----------------------------------------------------------------------------
  void AddCurve(int curve, const ConstrainedPoint& point)
  {
    std::lock_guard lock(mutex_);
    curves_[curve] = point;
  }
  void AddCurveOnSurface(int index)
  {
    std::lock_guard lock(mutex_);
    onSurface_[index] = true;
  }

  // --- The manager --------------------------------------------------------------------------
  void SetTypeCode(int code) override { typeCode_ = code; }
  int GetTypeCode() override { return typeCode_; }
  const wchar_t* GetTypeName() override { return L"Curve"; }
  // Nothing of its own goes into a model file; a save must not stop here.
  bool Save(const wchar_t*, twChunkWriter*, int, int, int*, int*, int*, int, int, bool) override { return true; }
  bool GetCurveSurfacePoint(int curve, double parameter, ConstrainedPoint* out) override;
  bool HasCurveOnSurface(int index) override;

private:
  std::mutex mutex_;
  int typeCode_ = 0;
  std::map<int, ConstrainedPoint> curves_;
  std::map<int, bool> onSurface_;
};
