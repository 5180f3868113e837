#pragma once
// Moves every walked vertex to start + o·n: start position and normal from
// the backups of the positions and normals (taken first when missing), so
// every stroke measures from the same start.

#include "theOffsetFuncBase.h"

class theOffsetFromBackupFunc : public theOffsetFuncBase {
public:
  explicit theOffsetFromBackupFunc(float offset)
    : theOffsetFuncBase(offset, kPositions, kPositions, kNormals, -1, twVec3f(0.0f, 0.0f, 0.0f))
  {
  }
  void Begin() override;
  bool Apply(int vertex) override;
};
