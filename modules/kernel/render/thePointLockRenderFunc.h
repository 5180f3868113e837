#pragma once
// A dot on every vertex walked that faces the viewer: red where the vertex
// is locked, yellow elsewhere, in the mesh's transform of the geometry
// source.  Drawn directly.  Geometry sources without 3-D positions (the UV
// layouts 5 and 6) draw nothing.

#include "twPointFunc.h"

class thePointLockRenderFunc : public twPointFunc {
public:
  // viewDirection: the active camera's viewing direction; a vertex whose
  // normal points along it faces away and gets no dot.
  thePointLockRenderFunc(int geometrySource, const double viewDirection[3]);

  void Begin() override;
  bool Apply(int vertex) override;
  void End() override;

private:
  int geometrySource_;
  double viewDirection_[3];
  const float* positions_ = nullptr;
  float normalColor_[3] = {1.0f, 1.0f, 0.0f};
  float lockedColor_[3] = {1.0f, 0.0f, 0.0f};
  float pointSize_ = 1.0f;
};
