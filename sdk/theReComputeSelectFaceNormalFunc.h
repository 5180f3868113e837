#pragma once
// Recomputes the normals around the selected faces of every mesh a mesh
// walk visits (after an edit that moved only their vertices); a mesh
// without selected faces is left alone.

#include "twMeshFunc.h"

class theReComputeSelectFaceNormalFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;
};
