/*
 * Sets up a plane frame as an elliptic cylinder and answers texture-coordinate, surface-point and
 * containment queries on it, leaving the coordinate formulas to the tw_detail helpers.
 */
#include "twCylinder3d.h"

#include "twPlaneFrame.h"

#include <cmath>

twCylinder3d::twCylinder3d(const twVec3d& centre, const twVec3d& u, const twVec3d& v, double a, double b,
                           double c)
{
  origin = centre;
  SetAxes(u, v);
  umax = a, umin = -a;
  vmax = b, vmin = -b;
  wmax = c, wmin = -c;
}

twVec2d twCylinder3d::GetCylindricalTexCoords(const twVec3d& p, double rotation) const
{
  twVec2d st;
  tw_detail::CylindricalTexCoords(*this, p, rotation, st.x, st.y);
  return st;
}

twVec2d twCylinder3d::GetCylindricalTexCoordsNear(const twVec3d& p, const twVec2d& reference) const
{
  const twVec2d st = GetCylindricalTexCoords(p, 0.0);
  return {tw_detail::NearTo(st.x, reference.x), tw_detail::NearTo(st.y, reference.y)};
}

twVec3d twCylinder3d::Evaluate(double angle, double height) const
{
  return tw_detail::CylinderPoint(*this, angle, height);
}

bool twCylinder3d::Contains(const twVec3d& p) const
{
  const double h = SignedDistance(p);
  if (h < wmin || h > wmax)
    return false;
  const twVec2d c = GetPlaneCoords(p);
  // Squaring the radii makes their signs irrelevant here. With radii 2 and 1, the in-plane point
  // (1, 0.5) gives 0.25 + 0.25 = 0.5 and is inside.
  return c.x * c.x / (umax * umax) + c.y * c.y / (vmax * vmax) <= 1.0;
}
