#pragma once
// Gathers the indices of the visible meshes of a walk, in the walk's order,
// into the caller's list.  The alignment task and the alignment tools both
// choose their partners and roles from it.

#include "twMeshFunc.h"

#include <vector>

class theCollectVisibleMeshFunc : public twMeshFunc {
public:
  explicit theCollectVisibleMeshFunc(std::vector<int>& out) : out_(out) {}
  void Apply(int objectIndex) override;

private:
  std::vector<int>& out_;
};
