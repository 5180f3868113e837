#pragma once
// Pulls each attached tentacle that no anchor holds towards the middle of
// all its ring neighbours by the weight, walking the target's surface from
// its own tentacle and those of the attached neighbours, and moves the
// vertex onto the new tentacle end.

#include "theRelaxhMeshOnTargetBaseFunc.h"

#include <vector>

class theRelaxhMeshOnTargetFunc2 : public theRelaxhMeshOnTargetBaseFunc {
public:
  theRelaxhMeshOnTargetFunc2(int target, int unused, float weight);
  void Begin() override;
  bool ProcessAll(int value) override;
  bool Apply(int vertex) override;
  void End() override;

private:
  float weight_;
  // The moved vertices, whose normals End brings up to date.
  std::vector<int> moved_;
};
