#pragma once
// Moves every vertex a walk visits by a 4x4 matrix, as a point (w counting
// as 1 where it vanishes).  End resets the box and the alignment tolerance
// of the mesh, both measured on the old shape; the normals are the
// caller's (a scaling walk is followed by a normal update).

#include "twMat4.h"
#include "twPointFunc.h"

class theMeshScaleFunc2 : public twPointFunc {
public:
  theMeshScaleFunc2(int attribute, const twMat4f& matrix) : attribute_(attribute), matrix_(matrix) {}

  void Begin() override;
  bool Apply(int vertex) override;
  void End() override;

private:
  int attribute_;
  twMat4f matrix_;
  twVec3f* positions_ = nullptr;
  bool moved_ = false;
};
