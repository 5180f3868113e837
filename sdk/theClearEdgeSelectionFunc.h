#pragma once
// Empties the edge selection of every mesh it is applied to: the mesh
// selection and edge feature selection tasks clear with it, and the edge
// tools when they are left.

#include "twMeshFunc.h"

class theClearEdgeSelectionFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;
};
