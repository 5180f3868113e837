#pragma once
// The sections of one mesh by planes through the world origin that hold a
// coordinate axis, the first the base plane and each next one turned by the
// record's step in degrees: faces are registered with their slices in one
// walk, then each slice traces its curves.

#include "twMeshFunc.h"

class twTaskDataPlaneSectionCurve;

class theSectionMeshAxisRotateFunc : public twMeshFunc {
public:
  const twTaskDataPlaneSectionCurve* record = nullptr;

  void Apply(int objectIndex) override;
};
