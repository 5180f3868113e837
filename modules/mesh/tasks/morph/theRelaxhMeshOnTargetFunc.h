#pragma once
// Pulls each tentacle towards the middle of the attached neighbours'
// positions by the weight, walking the target's surface from the tentacles
// around; the vertices stay where they are.  A vertex that cannot be tied
// this way is tried again in End from its neighbours alone, sweep by sweep,
// until every one is tied or has no attached neighbour.
//
// Vertices are visited in ascending order and each reads the tentacles its
// neighbours got earlier in the same walk.

#include "theRelaxhMeshOnTargetBaseFunc.h"

#include <vector>

class theRelaxhMeshOnTargetFunc : public theRelaxhMeshOnTargetBaseFunc {
public:
  theRelaxhMeshOnTargetFunc(int target, float weight, int sweeps);
  void Begin() override;
  bool Apply(int vertex) override;
  void End() override;

  const std::vector<int>& Pending() const { return pending_; }

private:
  float weight_;
  int sweeps_;
  std::vector<int> pending_;
  std::vector<int> next_;
};
