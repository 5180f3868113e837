/*
 * Supplies the kept test, cut and mirror of the clipping base class from a borrowed plane object.
 * The plane is read afresh at each call, so changing it during a walk would make faces disagree.
 * Apart from AddKey, these methods dereference the pointer unchecked and need HasPlane to be true.
 */
#include "theDrawClipingPlaneFaceFunc.h"

#include "twPlane3f.h"
#include "twPolygonClip.h"

theDrawClipingPlaneFaceFunc::theDrawClipingPlaneFaceFunc(int geometrySource, const twPlane3f* plane,
                                                         GLenum polygonFace, bool mirror)
    : theClippingSetupFunc(geometrySource, polygonFace, mirror), plane_(plane)
{
}

void theDrawClipingPlaneFaceFunc::AddKey(twRenderKey& key)
{
  theClippingSetupFunc::AddKey(key);
  // What the cut and the mirror read of the plane: its origin and normal.
  if (plane_)
    key.Add(plane_->origin).Add(plane_->normal);
}

// Strictly negative: a corner at distance 0 is not kept.
bool theDrawClipingPlaneFaceFunc::Retained(const twVec3f& p) const { return plane_->SignedDistance(p) < 0.0f; }

void theDrawClipingPlaneFaceFunc::Cut(const twVec3f& lone, const twVec3f& a, const twVec3f& b, twVec3f& cutA,
                                      twVec3f& cutB, const twVec3f& loneNormal, const twVec3f& aNormal,
                                      const twVec3f& bNormal, twVec3f& cutANormal, twVec3f& cutBNormal) const
{
  ClipTriangleAtPlane(lone, a, b, cutA, cutB, loneNormal, aNormal, bNormal, cutANormal, cutBNormal, *plane_);
}

twVec3f theDrawClipingPlaneFaceFunc::MirrorPoint(const twVec3f& p) const { return plane_->MirrorPoint(p); }

twVec3f theDrawClipingPlaneFaceFunc::MirrorVector(const twVec3f& v) const { return plane_->MirrorVector(v); }
