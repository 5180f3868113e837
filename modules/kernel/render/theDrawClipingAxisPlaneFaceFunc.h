#pragma once
// Clipping at a plane perpendicular to one axis, {axis coordinate = c}.
// Axis codes 1, 2, 3 (normal +x, +y, +z) keep the corners below c; 4, 5, 6
// (normal -x, -y, -z) keep those above it.  The six axis classes differ
// only by their code.

#include "theClippingSetupFunc.h"

class theDrawClipingAxisPlaneFaceFunc : public theClippingSetupFunc {
public:
  theDrawClipingAxisPlaneFaceFunc(int axisCode, int geometrySource, float threshold, GLenum polygonFace,
                                  bool mirror);

protected:
  void AddKey(twRenderKey& key) override;
  bool Retained(const twVec3f& p) const override;
  void Cut(const twVec3f& lone, const twVec3f& a, const twVec3f& b, twVec3f& cutA, twVec3f& cutB,
           const twVec3f& loneNormal, const twVec3f& aNormal, const twVec3f& bNormal, twVec3f& cutANormal,
           twVec3f& cutBNormal) const override;
  twVec3f MirrorPoint(const twVec3f& p) const override;
  twVec3f MirrorVector(const twVec3f& v) const override;
  bool MirrorCarriesTexture() const override { return true; }

  float threshold_;
  int axisCode_;
};
