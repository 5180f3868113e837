#pragma once
// Corner areas of the curvature task: each face splits its area among its
// three corners (Voronoi areas, with the obtuse-triangle rule), stores the
// three shares in face attribute 34 and adds them to the vertex areas in
// vertex attribute 51, which Begin zeroes.

#include "twFaceFunc.h"
#include "twVec3.h"

class ComputeAreaWeightFunc : public twFaceFunc {
public:
  // A face whose area is at most 1e-12 of its longest squared edge has no
  // usable shape: its corner areas would come out as 0 / 0, and a tensor
  // fitted on it would be noise.  Such a face takes part in no step of the
  // curvature estimate.
  static bool IsDegenerate(const twVec3f& p0, const twVec3f& p1, const twVec3f& p2);

  void Begin() override;
  void Apply(int face) override;

private:
  const twVec3f* positions_ = nullptr;
  const int* triples_ = nullptr;
  float* vertexAreas_ = nullptr;
  twVec3f* cornerAreas_ = nullptr;
};
