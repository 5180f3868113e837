#pragma once
// Smooths the vertex normals toward the mean normal of each vertex's ring,
// each vertex's step scaled by its weight.  Weight attribute -1 (or an
// absent one) smooths every vertex with the full step.  Normals are stored
// as they come out, not normalised.

#include "theLaplacianSmoothPointNormalFunc.h"

class theWeightLaplacianSmoothPointNormalFunc : public theLaplacianSmoothPointNormalFunc {
public:
  theWeightLaplacianSmoothPointNormalFunc(int weightAttribute, float step);

  void Begin() override;

  const int weightAttribute;
};
