/*
 * Places a triangle's third corner in the texture by polar coordinates around uv0, carrying over
 * its angle and relative distance from the first edge.
 */
#include "twUnfoldPointToUV.h"

#include "twPlane3f.h"

#include <algorithm>
#include <cmath>

namespace twUnfoldPointToUVDetail {
// Below this the first edge carries no scale and the corner has no place.
constexpr double kDegenerateEdge = 1e-12;
// Applied after the radius factor, so a larger factor cannot push the corner past it.
constexpr double kRadiusCap = 0.8;
}  // namespace twUnfoldPointToUVDetail

twVec2f UnfoldPointToUV(const twVec3f& p0, const twVec3f& p1, const twVec3f& p2, const twVec2f& uv0,
                        const twVec2f& uv1, float angleFactor, float radiusFactor)
{
  const double edge = static_cast<double>((p1 - p0).Length());
  // Written as a negated comparison so that a NaN length also returns uv0.
  if (!(edge >= twUnfoldPointToUVDetail::kDegenerateEdge))
    return uv0;
  const twPlane3f frame(p0, p1, p2);
  const twVec2f local = frame.GetPlaneCoords(p2);
  const double x = local.x;
  const double y = local.y;
  const double du = static_cast<double>(uv1.x) - uv0.x;
  const double dv = static_cast<double>(uv1.y) - uv0.y;
  const double uvLength = std::sqrt(du * du + dv * dv);
  const double reach = twUnfoldPointToUVDetail::kRadiusCap * uvLength;
  // With edge 2, local (0, 1), a texture edge from (0, 0) to (0.4, 0) and both factors 1, the
  // radius is 1 / 2 * 0.4 = 0.2, under the cap of 0.32, and the result is (0, 0.2).
  const double radius = std::min(std::sqrt(x * x + y * y) / edge * uvLength * radiusFactor, reach);
  const double angle = std::atan2(dv, du) + angleFactor * std::atan2(y, x);
  return twVec2f(static_cast<float>(uv0.x + radius * std::cos(angle)),
                 static_cast<float>(uv0.y + radius * std::sin(angle)));
}
