#pragma once
// Drops the per-vertex distances to the tentacle ends (vertex attribute 50)
// of every walked mesh.

#include "twMeshFunc.h"

class theClearConstrainedDistFunc : public twMeshFunc {
public:
  theClearConstrainedDistFunc() = default;
  void Apply(int objectIndex) override;
};
