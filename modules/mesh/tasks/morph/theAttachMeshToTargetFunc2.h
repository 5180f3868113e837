#pragma once
// Snaps every unattached vertex that no anchor holds onto the target point
// found from the nearest target vertex, ties it there and moves it there.

#include "theRelaxhMeshOnTargetBaseFunc.h"

#include <vector>

class theAttachMeshToTargetFunc2 : public theRelaxhMeshOnTargetBaseFunc {
public:
  theAttachMeshToTargetFunc2(int target, int unused = 0);
  void Begin() override;
  bool ProcessAll(int value) override;
  bool Apply(int vertex) override;
  void End() override;

private:
  float tolerance_ = 0.0f;
  // The moved vertices, whose normals End brings up to date.
  std::vector<int> moved_;
};
