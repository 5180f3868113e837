#pragma once
// Clears the edges a mesh keeps marked as selected.

#include "twMeshFunc.h"

class theClearEdgeSelectionFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;
};
