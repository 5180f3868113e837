#pragma once
// Triangle outlines: one line loop per face, or an open strip of its three
// vertices when the face is half of a quad, so that the quad's diagonal
// (the closing edge of both of its triangles) stays out of the picture.
// The UV geometry sources (5, 6) draw the faces' corner UVs flat.
//
// Back-face culling asks the camera, and the camera moves while a kept
// drawing does not: the outlines are kept for every face, and the faces
// whose edge cross product points away from the viewer are left out at
// each draw (in the direct drawing, as the faces are visited).

#include "twCachedFaceFunc.h"
#include "twVec2.h"

class twPointSet;

class theDrawWireFrameFaceFunc : public twCachedFaceFunc {
public:
  // colour: RGBA, owned by the caller, read in Begin.  applyTransform: the
  // mesh's transform of the geometry source on the model-view stack.
  theDrawWireFrameFaceFunc(int geometrySource, const float* colour, bool cullBackFaces, bool applyTransform);

  void Begin() override;
  void Apply(int face) override;
  // A geometry source without its positions or UVs draws nothing.
  bool ProcessAll(int value) override;
  void End() override;

protected:
  void AddKey(twRenderKey& key) override;

private:
  bool IsUVLayout() const { return geometrySource_ == 5 || geometrySource_ == 6; }
  bool HasGeometry() const;
  // Whether the face points away from the viewer of this draw.
  bool FacesAway(int face) const;
  unsigned Primitive(int face) const;

  int geometrySource_;
  const float* colour_;
  bool cullBackFaces_;
  bool applyTransform_;
  bool quadAware_ = false;
  const float* positions_ = nullptr;
  twPointSet* uvSet_ = nullptr;
  const twVec2f* uvs_ = nullptr;
  const int* cornerUVIndex_ = nullptr;
  int uvCount_ = 0;
  // The window transform's third row (no translation): the window depth
  // of a direction.
  double depthRow_[3] = {0, 0, 0};
};
