#pragma once
// The monotone weighted offset from the start position along the start
// normal (both from the backups, taken first when missing).  Without a
// weight array every vertex counts with weight 1.

#include "theOffsetFuncBase.h"

class theWeightedOffsetFromBackupFunc : public theOffsetFuncBase {
public:
  // weight -1: attribute 31.
  theWeightedOffsetFromBackupFunc(float offset, int weight)
    : theOffsetFuncBase(offset, kPositions, kPositions, kNormals, weight, twVec3f(0.0f, 0.0f, 0.0f))
  {
  }
  void Begin() override;
  bool Apply(int vertex) override;
};
