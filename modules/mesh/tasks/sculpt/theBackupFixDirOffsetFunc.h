#pragma once
// Moves every walked vertex to start + o·D: the start position from the
// positions' backup (taken first when missing), one fixed direction.

#include "theOffsetFuncBase.h"

class theBackupFixDirOffsetFunc : public theOffsetFuncBase {
public:
  theBackupFixDirOffsetFunc(float offset, const twVec3f& direction)
    : theOffsetFuncBase(offset, kPositions, kPositions, -1, -1, direction)
  {
  }
  void Begin() override;
  bool Apply(int vertex) override;
};
