#pragma once
// Edges as lines in one colour: the selected edges of a mesh, and its
// texture seams.  Drawn directly, in the mesh's transform of the geometry
// source.  The UV layouts (geometry sources 5, 6) have no 3-D edges and
// draw nothing.

#include "twEdgeFunc.h"

class theDraw3DWireFrameEdgeFunc : public twEdgeFunc {
public:
  // colour: RGBA, copied.
  theDraw3DWireFrameEdgeFunc(int geometrySource, const float colour[4]);

  void Begin() override;
  void Apply(int first, int second, float value) override;
  bool ProcessAll(float value) override;
  void End() override;

private:
  int geometrySource_;
  float colour_[4];
  const float* positions_ = nullptr;
};
