/*
 * Supplies the plane-dependent steps of the clipping base class for a plane across one axis. The
 * kept test, the cut and the mirror all read the same axis code and threshold, which keeps them on
 * one plane.
 */
#include "theDrawClipingAxisPlaneFaceFunc.h"

#include "twPolygonClip.h"

theDrawClipingAxisPlaneFaceFunc::theDrawClipingAxisPlaneFaceFunc(int axisCode, int geometrySource, float threshold,
                                                                 GLenum polygonFace, bool mirror)
    : theClippingSetupFunc(geometrySource, polygonFace, mirror), threshold_(threshold), axisCode_(axisCode)
{
}

void theDrawClipingAxisPlaneFaceFunc::AddKey(twRenderKey& key)
{
  theClippingSetupFunc::AddKey(key);
  key.Add(axisCode_).Add(threshold_);
}

bool theDrawClipingAxisPlaneFaceFunc::Retained(const twVec3f& p) const
{
  // Codes 1 and 4 read x, 2 and 5 y, 3 and 6 z.
  const float coordinate = p[(axisCode_ - 1) % 3];
  // Both comparisons are strict: with code 1 and threshold 10, x = 9 is kept and x = 10 is not.
  return axisCode_ <= 3 ? coordinate < threshold_ : coordinate > threshold_;
}

void theDrawClipingAxisPlaneFaceFunc::Cut(const twVec3f& lone, const twVec3f& a, const twVec3f& b, twVec3f& cutA,
                                          twVec3f& cutB, const twVec3f& loneNormal, const twVec3f& aNormal,
                                          const twVec3f& bNormal, twVec3f& cutANormal, twVec3f& cutBNormal) const
{
  ClipTriangleAtAxisPlane(lone, a, b, cutA, cutB, loneNormal, aNormal, bNormal, cutANormal, cutBNormal, axisCode_,
                          threshold_);
}

twVec3f theDrawClipingAxisPlaneFaceFunc::MirrorPoint(const twVec3f& p) const
{
  twVec3f out;
  MirrorPointAtAxisPlane(out, p, axisCode_, threshold_);
  return out;
}

twVec3f theDrawClipingAxisPlaneFaceFunc::MirrorVector(const twVec3f& v) const
{
  twVec3f out;
  // A direction has no position, so the threshold plays no part here.
  MirrorVectorAtAxisPlane(out, v, axisCode_);
  return out;
}
