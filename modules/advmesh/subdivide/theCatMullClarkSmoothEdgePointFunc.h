#pragma once
// The first Catmull-Clark pass over a split quad mesh: every interior,
// unlocked edge point with exactly two face points around it moves to
// half its place plus a quarter of each face point.  Meshes without quad
// links are left alone.

#include "twPointFunc.h"

#include <vector>

class theCatMullClarkSmoothEdgePointFunc : public twPointFunc {
public:
  explicit theCatMullClarkSmoothEdgePointFunc(bool option) : option_(option) {}

  bool ProcessAll(int value) override;
  bool Apply(int vertex) override;

private:
  [[maybe_unused]] bool option_;
  // The neighbours of the vertex at hand, reused from vertex to vertex.
  std::vector<int> ring_;
};
