#pragma once
// Clipping at any plane: the corners on the plane's negative side (signed
// distance below 0) are kept.  The mirror image of a whole face carries
// normals and positions only.

#include "theClippingSetupFunc.h"

class twPlane3f;

class theDrawClipingPlaneFaceFunc : public theClippingSetupFunc {
public:
  // The plane stays the caller's; it must outlive the walk.
  theDrawClipingPlaneFaceFunc(int geometrySource, const twPlane3f* plane, GLenum polygonFace, bool mirror);

protected:
  void AddKey(twRenderKey& key) override;
  bool Retained(const twVec3f& p) const override;
  void Cut(const twVec3f& lone, const twVec3f& a, const twVec3f& b, twVec3f& cutA, twVec3f& cutB,
           const twVec3f& loneNormal, const twVec3f& aNormal, const twVec3f& bNormal, twVec3f& cutANormal,
           twVec3f& cutBNormal) const override;
  twVec3f MirrorPoint(const twVec3f& p) const override;
  twVec3f MirrorVector(const twVec3f& v) const override;
  bool MirrorCarriesTexture() const override { return false; }
  bool HasPlane() const override { return plane_ != nullptr; }

  const twPlane3f* plane_;
};
