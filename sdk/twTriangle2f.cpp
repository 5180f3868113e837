/*
 * Computes barycentric weights with the shared double-precision solver and narrows them to float.
 */
#include "twTriangle2f.h"

#include "twTriangleMath.h"

twVec3f twTriangle2f::GetBarycentric(const twVec2f& p, bool clamp) const
{
  return twVec3f(tw_detail::Barycentric(p0, p1, p2, p, clamp));
}
