#pragma once
// Brackets a relaxing smooth brush stroke on every walked mesh.  On: the
// working copy of the positions (vertex attribute 30) and the surface
// points (49) are made at stroke begin, so that every pass of the
// constrained relaxing smoother during the stroke works on that one copy
// and the positions stay as they were until the stroke ends.  Off: the
// copy is written back once (the moved vertices resampled at their surface
// points) and both attributes go.  A mesh without a working copy (it was
// hidden or imported after the stroke began) is left alone: writing back a
// copy it never had would overwrite its positions.

#include "twMeshFunc.h"

class theSetupLaplacianRelaxPositionFunc : public twMeshFunc {
public:
  explicit theSetupLaplacianRelaxPositionFunc(bool on) : on_(on) {}

  void Apply(int objectIndex) override;

private:
  bool on_;
};
