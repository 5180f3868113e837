#pragma once
// Clears a mesh's face selection and its brush weights: both describe what
// the user has marked on the surface, and a cleared selection must not leave
// an invisible weighting behind for the next weighted smoothing.

#include "twMeshFunc.h"

class theClearFaceSelectionFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;
};
