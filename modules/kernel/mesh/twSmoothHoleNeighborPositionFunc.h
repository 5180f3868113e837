#pragma once
// Smooths the rings of vertices behind a hole's boundary: the boundary is
// locked, grown by `rings` rings, and the grown set is moved to its ring
// averages with full weight (twTriMesh::ApplyVertexOperation, mode 0, which
// skips locked vertices and, on a constrained mesh, projects every moved
// vertex back onto the constraining surface).  The boundary locks last for
// one Apply; a vertex the user had locked before stays locked.

#include "twHoleSmoother.h"

class twSmoothHoleNeighborPositionFunc : public twHoleSmoother {
public:
  // Rings of neighbours smoothed behind the boundary; set by the creator.
  int rings = 0;

  void Apply(int hole) override;
};
