/*
 * Builds an elliptic cylinder on a plane frame and tests containment itself, leaving surface
 * points and texture coordinates to the tw_detail helpers.
 */
#include "twCylinder3f.h"

#include "twPlaneFrame.h"

#include <cmath>

twCylinder3f::twCylinder3f(const twVec3f& centre, const twVec3f& u, const twVec3f& v, float a, float b, float c)
{
  origin = centre;
  SetAxes(u, v);
  // Signs are dropped so that min never exceeds max: -2 gives the range -2 to 2.
  umax = std::fabs(a), umin = -umax;
  vmax = std::fabs(b), vmin = -vmax;
  wmax = std::fabs(c), wmin = -wmax;
}

bool twCylinder3f::Contains(const twVec3f& p) const
{
  const twVec3f d = p - origin;
  const float h = d.Dot(normal);
  if (h < wmin || h > wmax)
    return false;
  const float x = d.Dot(uAxis), y = d.Dot(vAxis);
  // The rim counts as inside; with radii 2 and 1, x 1 and y 0.5 give 0.25 + 0.25, inside.
  return x * x / (umax * umax) + y * y / (vmax * vmax) <= 1.0f;
}

twVec2f twCylinder3f::GetCylindricalTexCoords(const twVec3f& p, float rotation) const
{
  double s = 0.0, t = 0.0;
  tw_detail::CylindricalTexCoords(*this, p, rotation, s, t);
  return {float(s), float(t)};
}

twVec3f twCylinder3f::Evaluate(float angle, float height) const
{
  return tw_detail::CylinderPoint(*this, angle, height);
}
