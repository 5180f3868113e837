#pragma once
// Moves every walked vertex to base + o·dir, base and direction read from
// live attributes (the reference positions and normals, or the current
// ones).  The walk is skipped when an array is missing.

#include "theOffsetFuncBase.h"

class theOffsetFunc : public theOffsetFuncBase {
public:
  theOffsetFunc(float offset, int target, int base, int direction)
    : theOffsetFuncBase(offset, target, base, direction, -1, twVec3f(0.0f, 0.0f, 0.0f))
  {
  }
  void Begin() override;
  bool Apply(int vertex) override;
};
