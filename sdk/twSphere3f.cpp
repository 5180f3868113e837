#include "twSphere3f.h"

#include "twPlaneFrame.h"

#include <cmath>

twSphere3f::twSphere3f(const twVec3f& centre, float radius) : twPlane3f(centre, twVec3f(0, 0, 1))
{
  const float r = std::fabs(radius);
  umax = vmax = wmax = r;
  umin = vmin = wmin = -r;
}

twVec3f twSphere3f::Evaluate(float longitude, float polar) const
{
  return tw_detail::SpherePoint(*this, longitude, polar);
}

bool twSphere3f::Contains(const twVec3f& p) const
{
  return tw_detail::SphereContains(*this, p);
}

bool twSphere3f::IntersectLine(const twLine3f& line, double& t_far, double& t_near) const
{
  const double r = umax;
  const twVec3d to_centre = twVec3d(origin - line.origin);
  const double c = to_centre.Dot(twVec3d(line.direction));
  const double disc = c * c - to_centre.LengthSquared() + r * r;
  if (disc <= 0)
    return false;
  const double root = std::sqrt(disc);
  t_far = c + root;
  t_near = c - root;
  return true;
}
