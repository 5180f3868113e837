#include "twSphere3f.h"

#include <cmath>

twSphere3f::twSphere3f(const twVec3f& centre, float radius) : twPlane3f(centre, twVec3f(0, 0, 1))
{
  const float r = std::fabs(radius);
  umax = vmax = wmax = r;
  umin = vmin = wmin = -r;
}

twVec3f twSphere3f::Evaluate(float longitude, float polar) const
{
  return origin + normal * (std::cos(polar) * wmax) +
         (uAxis * (std::cos(longitude) * umax) + vAxis * (std::sin(longitude) * vmax)) *
             std::fabs(std::sin(polar));
}

bool twSphere3f::Contains(const twVec3f& p) const
{
  const float dx = (origin.x - p.x) / umax;
  const float dy = (origin.y - p.y) / vmax;
  const float dz = (origin.z - p.z) / wmax;
  return dx * dx + dy * dy + dz * dz <= 1.0f;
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
