#pragma once
// Sums the mean edge length of every mesh a walk visits that keeps one;
// sum / meshes is the typical edge length of the scene (the scale of the
// merge tolerance), and meshes counts only the meshes that added a length.

#include "twMeshFunc.h"

class theComputeAverageEdgeLengthFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;

  float sum = 0.0f;
  int meshes = 0;
};
