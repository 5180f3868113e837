/*
 * Sorts the corners of each face by signed distance to a plane, draws an uncut face whole and
 * draws a cut one in two passes. Apply leaves the corners, flags, count and plane in members, and
 * DrawFlaggedPart reads them from there, so all four must agree before each call.
 */
#include "theDrawColorPlaneFaceFunc.h"

#include "twPointSet.h"
#include "twPolygonClip.h"
#include "twRenderKey.h"

#include <GL/gl.h>

theDrawColorPlaneFaceFunc::theDrawColorPlaneFaceFunc(const twPlane3f& plane, const float* colorA,
                                                     const float* colorB)
    : twPlaneSideFaceFunc(colorA, colorB), plane_(plane), working_(plane)
{
}

void theDrawColorPlaneFaceFunc::Apply(int face)
{
  gl().Face(face);
  face_ = Triple(face);
  flagCount_ = 0;
  for (int k = 0; k < 3; ++k) {
    flags_[k] = plane_.SignedDistance(Position(face_[k])) < 0.0f;
    flagCount_ += flags_[k];
  }
  if (flagCount_ == 0 || flagCount_ == 3) {
    DrawWhole(face_, flagCount_ == 3 ? colorA_ : colorB_);
    return;
  }
  gl().Begin(GL_TRIANGLES);
  // Start again from the stored plane, because the previous cut face left the working copy
  // flipped.
  working_ = plane_;
  DrawFlaggedPart(colorA_);
  // The other part is the flagged part of the plane turned over; the lone
  // corner stays the same, so both parts meet at the same cut points.
  for (bool& flag : flags_)
    flag = !flag;
  // Only 1 or 2 can arrive here, as 0 and 3 returned above; inverting three flags swaps the two.
  flagCount_ = flagCount_ == 1 ? 2 : 1;
  working_.Flip();
  DrawFlaggedPart(colorB_);
  gl().End();
}

void theDrawColorPlaneFaceFunc::DrawFlaggedPart(const float* color)
{
  Split split = SplitCorners(face_, flags_, flagCount_);
  ClipTriangleAtPlane(Position(split.a), Position(split.b), Position(split.c), split.cut1, split.cut2,
                      vertexSet->GetNormal(split.a, 0), vertexSet->GetNormal(split.b, 0),
                      vertexSet->GetNormal(split.c, 0), split.normal1, split.normal2, working_);
  gl().Color3f(color[0], color[1], color[2]);
  // One flagged corner leaves a single-corner piece; two leave the remainder of the triangle.
  if (flagCount_ == 1)
    EmitLonePart(split);
  else
    EmitOtherPart(split);
}

void theDrawColorPlaneFaceFunc::AddKey(twRenderKey& key)
{
  twPlaneSideFaceFunc::AddKey(key);
  const twVec3f& o = plane_.origin;
  const twVec3f& n = plane_.normal;
  // The working copy is left out because it is derived from this plane for every cut face.
  key.Add(o.x).Add(o.y).Add(o.z).Add(n.x).Add(n.y).Add(n.z);
}
