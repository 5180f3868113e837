#pragma once
// Tints the faces that touch an elliptical region of a plane: a face with
// at least one corner inside the ellipse inscribed in the plane's u, v
// extents is red, the others blue.  With vertex colours each corner keeps
// its colour with the red (inside) or blue (outside) byte raised to full,
// so the tint shows over a coloured scan.
//
// The ellipse test needs 3-D positions: the UV layouts (geometry sources 5
// and 6) and a mesh without the positions of the source draw nothing.

#include "theTriMeshShaderBaseFaceFunc.h"

class twPlane3f;

class theDrawColorPlaneFaceInsideOvalFunc : public theTriMeshShaderBaseFaceFunc {
public:
  // The plane stays the caller's; it must outlive the walk.
  theDrawColorPlaneFaceInsideOvalFunc(int geometrySource, GLenum polygonFace, const twPlane3f* plane);

  void Begin() override;
  void Apply(int face) override;
  bool ProcessAll(int value) override;
  void End() override;

protected:
  void AddKey(twRenderKey& key) override;

private:
  bool Drawable() const;

  float insideColor_[4] = {0, 0, 0, 1};
  float outsideColor_[4] = {0, 0, 0, 1};
  bool applyTransform_ = true;
  bool inside_[3] = {false, false, false};
  int insideCount_ = 0;
  const twPlane3f* plane_;
};
