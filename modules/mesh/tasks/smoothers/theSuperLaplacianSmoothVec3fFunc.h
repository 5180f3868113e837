#pragma once
// A Laplacian step across the surface, after which the vertex takes the
// height, along its normal, of the vertices a few rings further out: wide
// bumps flatten without the shrinking a plain Laplacian brings.  The
// weighted variant derives from it.

#include "thePositionSmoother.h"

#include <vector>

class theSuperLaplacianSmoothVec3fFunc : public thePositionSmoother {
public:
  // extraRings: how many rings beyond the first give the height.
  theSuperLaplacianSmoothVec3fFunc(int attribute, float step, int extraRings, bool reConstrainMoved);
  void Begin() override;
  bool Apply(int v) override;

protected:
  theSuperLaplacianSmoothVec3fFunc(int attribute, int weightAttribute, float step, int extraRings,
                                   bool reConstrainMoved);

private:
  bool Visit(int q);

  int extraRings_;
  // Per-vertex visit stamps, so that no set is built per vertex.
  std::vector<unsigned> stamp_;
  unsigned current_ = 0;
  std::vector<int> visited_;
  std::vector<int> frontier_;
  std::vector<int> next_;
};
