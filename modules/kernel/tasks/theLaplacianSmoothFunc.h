#pragma once
// Moves each visited vertex to the plain average of its ring neighbours.
// Walked in index order over several passes, later vertices see the moves
// of earlier ones.  A vertex without a ring (a broken fan) stays.
//
// A caller may restrict the smoothing to chosen vertices per mesh (the
// interior vertices a fill made): once any restriction is set, vertices of
// meshes or indices not listed stay where they are.

#include "twPointFunc.h"
#include "twVec3.h"

#include <map>
#include <set>
#include <vector>

class twTriMesh;

class theLaplacianSmoothFunc : public twPointFunc {
public:
  theLaplacianSmoothFunc() = default;

  void Begin() override;
  // True (nothing to do) when the vertex set has no positions.
  bool ProcessAll(int value) override;
  bool Apply(int vertex) override;
  // Brings the normals around the moved vertices up to date.
  void End() override;

  void RestrictTo(const twTriMesh* mesh, std::set<int> vertices);

private:
  twVec3f* positions_ = nullptr;
  const std::set<int>* allowed_ = nullptr;
  bool restricted_ = false;
  std::map<const twTriMesh*, std::set<int>> restrictions_;
  std::vector<int> moved_;
};
