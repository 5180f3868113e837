/*
 * Counts the corners of each face beyond either of two planes and draws the face whole in the
 * colour those counts select, or not at all.
 */
#include "theDrawColorTwoPlaneFaceFunc.h"

#include "twRenderKey.h"

theDrawColorTwoPlaneFaceFunc::theDrawColorTwoPlaneFaceFunc(const twPlane3f& first, const twPlane3f& second,
                                                           const float* colorA, const float* colorB)
    : twPlaneSideFaceFunc(colorA, colorB), first_(first), second_(second)
{
}

void theDrawColorTwoPlaneFaceFunc::Apply(int face)
{
  gl().Face(face);
  const int32_t* v = Triple(face);
  int firstCount = 0, secondCount = 0;
  for (int k = 0; k < 3; ++k) {
    const twVec3f q = Position(v[k]);
    // The comparisons point opposite ways, and both are strict: a corner exactly on either plane
    // is not counted as beyond it.
    firstCount += first_.SignedDistance(q) < 0.0f;
    secondCount += second_.SignedDistance(q) > 0.0f;
  }
  // A null colour means that the face is left out.
  if (const float* color = TwoPlaneColor(firstCount, secondCount))
    DrawWhole(v, color);
}

void theDrawColorTwoPlaneFaceFunc::AddKey(twRenderKey& key)
{
  twPlaneSideFaceFunc::AddKey(key);
  for (const twPlane3f* plane : {&first_, &second_}) {
    const twVec3f& o = plane->origin;
    const twVec3f& n = plane->normal;
    key.Add(o.x).Add(o.y).Add(o.z).Add(n.x).Add(n.y).Add(n.z);
  }
}
