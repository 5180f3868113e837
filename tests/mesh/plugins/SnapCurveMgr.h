#pragma once
// A curve manager for the tests of curve snapping, which no module of the
// program offers, and the curve-information task's stand-in that points at
// it (CurveInfoStandIn).  A test names curves and curve-on-surface objects
// by index with the surface point each stands for; the manager answers
// those and nothing else.  Registered by the test module under 0x13000000;
// the test program reaches it through the module's export
// MeshToolTestCurves and uses only its virtual operations and the inline
// members below.  Each curve named by AddCurve is also an object of the
// manager (visibility and the rest of the basic object), so that hiding and
// showing curves can be seen.

#include "ConstrainedPoint.h"
#include "twBasicObjectAdaptor.h"
#include "twNeutralCurveMgr.h"
#include "twNeutralObjectMgr.h"

#include <map>
#include <memory>
#include <mutex>

class SnapCurveMgr : public twNeutralObjectMgr, public twNeutralCurveMgr {
public:
  // --- Test side ----------------------------------------------------------------------------
  void AddCurve(int curve, const ConstrainedPoint& point)
  {
    std::lock_guard lock(mutex_);
    curves_[curve] = point;
    if (!objects_.count(curve))
      objects_[curve] = std::make_unique<twBasicObjectAdaptor>(app_, kTypeCode, kTypeCode);
  }
  void AddCurveOnSurface(int index)
  {
    std::lock_guard lock(mutex_);
    onSurface_[index] = true;
  }
  // How often the database manager asked the manager to update itself
  // (twDataBaseMgr::UpdateManagers).
  int Updates()
  {
    std::lock_guard lock(mutex_);
    return updates_;
  }

  // --- The manager --------------------------------------------------------------------------
  static constexpr uint32_t kTypeCode = 0x13000000;
  void SetApp(twApp* app) override { app_ = app; }
  twApp* GetApp() override { return app_; }
  bool HasObject(int index) override;
  int GetNumObjects() override;
  twBasicObject* GetObject(int index) override;
  bool GetFirstObjectIndex(int* index) override;
  bool GetNextObjectIndex(int* index) override;
  void SetTypeCode(int code) override { typeCode_ = code; }
  int GetTypeCode() override { return typeCode_; }
  const wchar_t* GetTypeName() override { return L"Curve"; }
  // Nothing of its own goes into a model file; a save must not stop here.
  bool Save(const wchar_t*, twChunkWriter*, int, int, int*, int*, int*, int, int, bool) override { return true; }
  bool GetCurveSurfacePoint(int curve, double parameter, ConstrainedPoint* out) override;
  bool HasCurveOnSurface(int index) override;
  void Update() override
  {
    std::lock_guard lock(mutex_);
    ++updates_;
  }

private:
  std::mutex mutex_;
  int typeCode_ = 0;
  std::map<int, ConstrainedPoint> curves_;
  std::map<int, bool> onSurface_;
  std::map<int, std::unique_ptr<twBasicObjectAdaptor>> objects_;
  int updates_ = 0;
  twApp* app_ = nullptr;
};
