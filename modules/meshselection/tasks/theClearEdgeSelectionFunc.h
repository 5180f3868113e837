#pragma once
// Empties the edge selection of every mesh it is applied to.

#include "twMeshFunc.h"

class theClearEdgeSelectionFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;
};
