#pragma once
// The monotone weighted offset from the start position (the positions'
// backup, taken first when missing) along one fixed direction.  Without a
// weight array nothing moves.

#include "theOffsetFuncBase.h"

class theGeneralBackupWeightedFixedDirOffsetFunc : public theOffsetFuncBase {
public:
  // weight -1: attribute 31.
  theGeneralBackupWeightedFixedDirOffsetFunc(float offset, int weight, const twVec3f& direction)
    : theOffsetFuncBase(offset, kPositions, kPositions, -1, weight, direction)
  {
  }
  void Begin() override;
  bool Apply(int vertex) override;
};
