#pragma once
// Puts back the positions (and normals) that theCreateAuxPositionFunc kept
// in an auxiliary vertex attribute; the attribute itself stays (the
// pipeline removes it with theRemovePointAttributeFunc).  Meshes without
// the attribute are left alone.

#include "twMeshFunc.h"

class theRestoreFromAuxPositionFunc : public twMeshFunc {
public:
  explicit theRestoreFromAuxPositionFunc(int auxAttribute) : aux_(auxAttribute) {}
  void Apply(int objectIndex) override;

private:
  int aux_;
};
