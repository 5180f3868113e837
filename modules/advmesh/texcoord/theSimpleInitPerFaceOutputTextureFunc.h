#pragma once
// Prepares a mesh for a per-face mode that may add to corner set B: face
// attribute 41 made (all -1) only when absent, the vertex scratch 12 and
// 13 (13 all -1), and set B made of the functor's kind when absent.  An
// existing set B keeps its points.

#include "twMeshFunc.h"

class theSimpleInitPerFaceOutputTextureFunc : public twMeshFunc {
public:
  explicit theSimpleInitPerFaceOutputTextureFunc(int kind) : kind_(kind) {}

  void Apply(int objectIndex) override;

private:
  int kind_;
};
