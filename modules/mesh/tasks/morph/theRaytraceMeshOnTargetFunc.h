#pragma once
// Shoots each tentacle anew along its vertex normal: the point where the
// normal line through the vertex meets the target, reached by the
// plane-mesh walk (task 0x2007, ray request) from the vertex's own
// tentacle.  Vertices that miss, and unattached ones, are tried in End from
// their attached neighbours' tentacles, sweep by sweep.  The walk's record
// is made in Begin and released in End; without the task Apply only queues.

#include "theRelaxhMeshOnTargetBaseFunc.h"
#include "twHeldTaskData.h"

#include <vector>

class twTaskDataPlaneMeshIntersection;
class twTaskMgr;

class theRaytraceMeshOnTargetFunc : public theRelaxhMeshOnTargetBaseFunc {
public:
  static constexpr int kPlaneWalkTask = 0x2007;

  theRaytraceMeshOnTargetFunc(int target, int sweeps);
  void Begin() override;
  bool Apply(int vertex) override;
  void End() override;

  // Whether the walk's record is held (between Begin and End).
  bool HoldsRecord() const { return static_cast<bool>(record_); }
  const std::vector<int>& Pending() const { return pending_; }

private:
  // Runs the ray request from `start` along v's normal and stores what it
  // reached in v's tentacle.
  bool Shoot(int v, const ConstrainedPointEx& start);

  int sweeps_;
  twTaskMgr* tasks_ = nullptr;
  twHeldTaskData record_;
  twTaskDataPlaneMeshIntersection* ray_ = nullptr;
  std::vector<int> pending_;
  std::vector<int> next_;
};
