/*
 * Builds a sphere on the inherited plane frame by storing its radius as symmetric extents, and
 * answers point and line queries on it. Most of the arithmetic is handed to tw_detail helpers that
 * take the whole object. ClosestPointToLine tries the point form of IntersectLine, which relies on
 * the parameter form, so one test decides what counts as a hit.
 */
#include "twSphere3d.h"

#include "twPlaneFrame.h"

#include <cmath>

twSphere3d::twSphere3d(const twVec3d& centre, const twVec3d& u, const twVec3d& v, double radius)
{
  origin = centre;
  SetAxes(u, v);
  // Taking the magnitude keeps each minimum at or below its maximum: a radius of -2 gives extents
  // from -2 to 2.
  const double r = std::fabs(radius);
  umax = vmax = wmax = r;
  umin = vmin = wmin = -r;
}

twSphere3d::twSphere3d(const twVec3d& centre, double radius) : twPlane3d(centre, twVec3d(0, 0, 1))
{
  const double r = std::fabs(radius);
  umax = vmax = wmax = r;
  umin = vmin = wmin = -r;
}

twVec2d twSphere3d::GetSphericalTexCoords(const twVec3d& p, double rotation) const
{
  twVec2d st;
  tw_detail::SphericalTexCoords(*this, p, rotation, st.x, st.y);
  return st;
}

twVec2d twSphere3d::GetSphericalTexCoordsNear(const twVec3d& p, const twVec2d& reference) const
{
  const twVec2d st = GetSphericalTexCoords(p, 0.0);
  return {tw_detail::NearTo(st.x, reference.x), tw_detail::NearTo(st.y, reference.y)};
}

twVec3d twSphere3d::Evaluate(double longitude, double polar) const
{
  return tw_detail::SpherePoint(*this, longitude, polar);
}

bool twSphere3d::Contains(const twVec3d& p) const
{
  return tw_detail::SphereContains(*this, p);
}

bool twSphere3d::IntersectLine(const twLine3d& line, double& t_far, double& t_near) const
{
  return tw_detail::SphereLineParameters(*this, line, t_far, t_near);
}

bool twSphere3d::IntersectLine(const twLine3d& line, twVec3d& p_far, twVec3d& p_near) const
{
  double t_far = 0, t_near = 0;
  if (!IntersectLine(line, t_far, t_near))
    return false;
  p_far = line.PointAt(t_far);
  p_near = line.PointAt(t_near);
  return true;
}

double twSphere3d::ClosestPointToLine(const twLine3d& line, twVec3d& p_far, twVec3d& p_near) const
{
  if (IntersectLine(line, p_far, p_near))
    return 0;
  // A missing line never runs through the centre unless the radius is 0;
  // then the zero offset normalises to z and the point is the centre
  // itself, so no direction is ever made from nothing.
  const twVec3d foot = line.FootOf(origin);
  const twVec3d offset = foot - origin;
  p_far = p_near = origin + offset.Normalized() * umax;
  // With umax 2 and the foot of the perpendicular 5 from the centre, the gap is 3.
  return offset.Length() - umax;
}
