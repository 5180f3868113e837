#pragma once
// Smooths the vertex normals of the rings behind a hole's boundary: the
// boundary is locked, grown by `rings` rings, and the normals of the grown
// set are averaged (twTriMesh::ApplyVertexOperation, mode 4).  Only the
// locks it set itself are taken off again; a vertex the user had locked
// stays locked.

#include "twHoleSmoother.h"

class twSmoothHoleNeighborNormalFunc : public twHoleSmoother {
public:
  explicit twSmoothHoleNeighborNormalFunc(int rings) : rings_(rings) {}

  void Apply(int hole) override;

private:
  int rings_;
};
