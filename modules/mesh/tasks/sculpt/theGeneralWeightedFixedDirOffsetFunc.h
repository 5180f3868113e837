#pragma once
// The monotone weighted offset along one fixed direction, the base read
// from a live attribute.  Without a weight array nothing moves.

#include "theOffsetFuncBase.h"

class theGeneralWeightedFixedDirOffsetFunc : public theOffsetFuncBase {
public:
  // weight -1: attribute 31.
  theGeneralWeightedFixedDirOffsetFunc(float offset, int target, int base, int weight, const twVec3f& direction)
    : theOffsetFuncBase(offset, target, base, -1, weight, direction)
  {
  }
  void Begin() override;
  bool Apply(int vertex) override;
};
