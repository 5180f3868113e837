#pragma once
// Pulls each tentacle to the target point closest to its vertex, walking
// the target's surface from the tentacles of the neighbours that end
// nearer to the vertex than its own.  A vertex whose own tentacle ends
// nearer than every neighbour's (and not exactly at it) is marked settled
// and skipped by the later passes of the walk.

#include "theRelaxhMeshOnTargetBaseFunc.h"

class theRefineClosestPointOnTargetFunc : public theRelaxhMeshOnTargetBaseFunc {
public:
  explicit theRefineClosestPointOnTargetFunc(int target);
  bool Apply(int vertex) override;
};
