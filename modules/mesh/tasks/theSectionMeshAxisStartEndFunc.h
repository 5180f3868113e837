#pragma once
// The sections of one mesh by parallel planes across a coordinate axis,
// from the record's start to its end at its step: faces are registered with
// their slices in one walk, then each slice traces its curves.

#include "twMeshFunc.h"

#include "twBox.h"

class twTaskDataPlaneSectionCurve;

class theSectionMeshAxisStartEndFunc : public twMeshFunc {
public:
  const twTaskDataPlaneSectionCurve* record = nullptr;
  // The box of the meshes cut; its centre places the planes across the axis.
  const twBox3f* box = nullptr;

  void Apply(int objectIndex) override;
};
