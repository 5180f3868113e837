#pragma once
// The selected vertices of a mesh as magenta points, at their 3-D
// positions (geometry sources 0 and 1, lit by their normals when the set
// has them) or, in the UV layouts (5, 6), at every distinct corner UV the
// vertex has in the chosen UV set, so that a vertex on a texture seam is
// marked on both sides of it.  Few vertices are selected at a time: drawn
// directly, nothing kept.

#include "twPointFunc.h"
#include "twTriMesh.h"

class theRenderSelectedPointFunc : public twPointFunc {
public:
  explicit theRenderSelectedPointFunc(int geometrySource);
  ~theRenderSelectedPointFunc() override;

  void Begin() override;
  bool Apply(int vertex) override;
  // The walk is skipped when the geometry source has nothing to place a
  // point at.
  bool ProcessAll(int value) override;
  void End() override;

private:
  bool IsUVLayout() const { return geometrySource_ == 5 || geometrySource_ == 6; }

  int geometrySource_;
  const float* positions_ = nullptr;
  int normalKind_ = 0;
  bool hasNormals_ = false;
  // The UV set's coordinates and its face corner indices; both are needed
  // for a vertex to have corner UVs at all.
  const twVec2f* uvs_ = nullptr;
  const int* corners_ = nullptr;
  twUVSet vertexUVs_;
};
