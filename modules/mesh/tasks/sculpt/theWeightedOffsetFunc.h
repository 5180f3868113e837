#pragma once
// The monotone weighted offset along per-vertex directions read from live
// attributes.  Without a weight array nothing moves.

#include "theOffsetFuncBase.h"

class theWeightedOffsetFunc : public theOffsetFuncBase {
public:
  // direction -1: the normals; weight -1: attribute 31.
  theWeightedOffsetFunc(float offset, int target, int base, int direction, int weight)
    : theOffsetFuncBase(offset, target, base, direction, weight, twVec3f(0.0f, 0.0f, 0.0f))
  {
  }
  void Begin() override;
  bool Apply(int vertex) override;
};
