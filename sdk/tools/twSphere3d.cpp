#include "twSphere3d.h"

#include <cmath>

twSphere3d::twSphere3d(const twVec3d& centre, const twVec3d& u, const twVec3d& v, double radius)
{
  origin = centre;
  SetAxes(u, v);
  const double r = std::fabs(radius);
  umax = vmax = wmax = r;
  umin = vmin = wmin = -r;
}

twVec3d twSphere3d::Evaluate(double longitude, double polar) const
{
  return origin + normal * (std::cos(polar) * wmax) +
         (uAxis * (std::cos(longitude) * umax) + vAxis * (std::sin(longitude) * vmax)) *
             std::fabs(std::sin(polar));
}

bool twSphere3d::Contains(const twVec3d& p) const
{
  const double dx = (origin.x - p.x) / umax;
  const double dy = (origin.y - p.y) / vmax;
  const double dz = (origin.z - p.z) / wmax;
  return dx * dx + dy * dy + dz * dz <= 1.0;
}
