#pragma once
// A short line along the normal of every vertex walked, as long as the
// mesh's tolerance times a factor, in the mesh's transform of the geometry
// source.  Drawn directly.

#include "twPointFunc.h"

class thePointNormalRenderFunc : public twPointFunc {
public:
  thePointNormalRenderFunc(int geometrySource, float lengthFactor = 1.0f);

  void Begin() override;
  bool Apply(int vertex) override;
  void End() override;

private:
  int geometrySource_;
  float lengthFactor_;
  float length_ = 0.0f;
  const float* positions_ = nullptr;
};
