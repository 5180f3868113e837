#pragma once
// Marks the meshes it is applied to as the morphing source (which 0: the
// mesh manager's primary mesh) or the morphing target (which 1: the
// secondary mesh).  The manager walks meshes in increasing index order, so
// over several meshes the one with the highest index is the one marked.

#include "twMeshFunc.h"

class theTagMorphingTargetFunc : public twMeshFunc {
public:
  explicit theTagMorphingTargetFunc(int which) : which_(which) {}

  void Apply(int objectIndex) override;

private:
  int which_;
};
