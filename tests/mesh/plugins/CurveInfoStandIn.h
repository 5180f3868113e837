#pragma once
// The curve-information task (0x5000) as the tests need it: no module of
// the program registers it.  A test places hits at window positions: a
// curve of the curve manager (with the parameter the task reports), or a
// curve-on-surface object with the surface point found on it.  A run
// reports the first hit within the record's tolerance of the cursor (in
// both directions) and counts itself; away from every hit it reports none.
// The test program reaches it through the module's export
// MeshToolTestCurveInfo and uses only the inline members below.

#include "ConstrainedPoint.h"
#include "twTaskAdaptor.h"
#include "twTaskDataCurveInfo.h"

#include <mutex>
#include <vector>

class CurveInfoStandIn : public twTaskAdaptor {
public:
  struct Hit {
    float x = 0.0f, y = 0.0f;  // window pixels as the task sees them (y up)
    int curveId = -1;
    double parameter = 0.0;
    int objectKind = 0;
    int objectIndex = -1;
    ConstrainedPoint point;
  };

  // --- Test side ----------------------------------------------------------------------------
  void AddHit(const Hit& hit)
  {
    std::lock_guard lock(mutex_);
    hits_.push_back(hit);
  }
  void Clear()
  {
    std::lock_guard lock(mutex_);
    hits_.clear();
  }
  int Runs()
  {
    std::lock_guard lock(mutex_);
    return runs_;
  }

  // --- The task -----------------------------------------------------------------------------
  twTaskData* CreateTaskData() override { return new twTaskDataCurveInfo(default_); }
  twTaskData* GetDefaultTaskData() override { return &default_; }
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;

private:
  std::mutex mutex_;
  twTaskDataCurveInfo default_;
  std::vector<Hit> hits_;
  int runs_ = 0;
};
