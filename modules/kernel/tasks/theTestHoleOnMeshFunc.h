#pragma once
// Lists, in walk order, the meshes whose face set has a selected hole.

#include "twMeshFunc.h"

#include <vector>

class theTestHoleOnMeshFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;
  const std::vector<int>& Meshes() const { return meshes_; }

private:
  std::vector<int> meshes_;
};
