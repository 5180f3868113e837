#pragma once
// The second Catmull-Clark pass, after the edge points have moved: every
// interior, unlocked vertex that was there before the split moves to
// ((k - 3) x + mean(face points) + 2 mean(edge points)) / k over its k
// face and edge point neighbours (k > 3).  Meshes without quad links are
// left alone.

#include "twPointFunc.h"

#include <vector>

class theCatmullClarkSmoothOrigPointFunc : public twPointFunc {
public:
  explicit theCatmullClarkSmoothOrigPointFunc(bool option) : option_(option) {}

  bool ProcessAll(int value) override;
  bool Apply(int vertex) override;

private:
  [[maybe_unused]] bool option_;
  // The neighbours of the vertex at hand, reused from vertex to vertex.
  std::vector<int> ring_;
};
