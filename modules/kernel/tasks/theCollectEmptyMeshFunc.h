#pragma once
// Collects the indices of the meshes whose vertex set has no live vertex
// left, in walk order, for the caller to delete once the walk is over (a
// mesh deleted inside the walk would pull the table from under it).

#include "twMeshFunc.h"

#include <vector>

class theCollectEmptyMeshFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;
  const std::vector<int>& Collected() const { return empty_; }

private:
  std::vector<int> empty_;
};
