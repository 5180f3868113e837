#pragma once
// Moves every walked vertex to base + o·D along one fixed direction, the
// base read from a live attribute.

#include "theOffsetFuncBase.h"

class theFixDirOffsetFunc : public theOffsetFuncBase {
public:
  theFixDirOffsetFunc(float offset, int target, int base, const twVec3f& direction)
    : theOffsetFuncBase(offset, target, base, -1, -1, direction)
  {
  }
  void Begin() override;
  bool Apply(int vertex) override;
};
