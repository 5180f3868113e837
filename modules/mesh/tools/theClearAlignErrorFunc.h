#pragma once
// Forgets a mesh's alignment errors (its error history), keeping its
// partner links: a later global alignment measures afresh from where the
// meshes now stand.

#include "twMeshFunc.h"

class theClearAlignErrorFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;
};
