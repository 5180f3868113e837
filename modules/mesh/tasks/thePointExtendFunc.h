#pragma once
// Adds, for every vertex a walk visits, a copy moved along the vertex
// normal by `distance`, and links the original to its copy through vertex
// attribute 12.  Meshes without vertex normals get them first, since a
// missing normal reads as (1, 0, 0) and would shear the copy sideways.

#include "twPointFunc.h"

#include <set>

class thePointExtendFunc : public twPointFunc {
public:
  float distance = 0.0f;

  void Begin() override;
  bool Apply(int vertex) override;

  // The meshes a run has extended, for the topology rebuild afterwards.
  std::set<twTriMesh*> touched;

private:
  // Copies made in this pass: a slot reused by AddElement is not copied again.
  std::set<int> made_;
};
