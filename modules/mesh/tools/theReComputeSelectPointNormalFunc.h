#pragma once
// Recomputes the normals around the selected vertices of every mesh a mesh
// walk visits, after a brush moved only those vertices; a mesh without
// selected vertices is left alone.

#include "twMeshFunc.h"

class theReComputeSelectPointNormalFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;
};
