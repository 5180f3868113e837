#pragma once
// Clears one user flag bit on every vertex of a mesh, so that a mark set
// by the next step means only what that step marked.

#include "twMeshFunc.h"

class theClearPointUserBitsFunc : public twMeshFunc {
public:
  explicit theClearPointUserBitsFunc(int bit) : bit_(bit) {}
  void Apply(int objectIndex) override;

private:
  int bit_;
};
