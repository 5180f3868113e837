#pragma once
// A short line along the normal of every face, from its centre, as long as
// the mesh's tolerance times a factor, in the mesh's transform of the
// geometry source.  Drawn directly: the lines are few and an overlay.
// Geometry sources without 3-D positions (the UV layouts 5 and 6) draw
// nothing.

#include "twFaceFunc.h"

class theDrawFaceNormalFunc : public twFaceFunc {
public:
  theDrawFaceNormalFunc(int geometrySource, float lengthFactor = 1.0f);

  void Begin() override;
  void Apply(int face) override;
  void End() override;

private:
  int geometrySource_;
  float lengthFactor_;
  float length_ = 0.0f;
  const float* positions_ = nullptr;
};
