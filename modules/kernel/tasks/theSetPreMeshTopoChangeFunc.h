#pragma once
// Lets whatever stands on a mesh (markers, curves, constrained meshes) go
// of it before its topology changes.

#include "twMeshFunc.h"

class theSetPreMeshTopoChangeFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;
};
