#include "twSphere3d.h"

#include "twPlaneFrame.h"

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
  return tw_detail::SpherePoint(*this, longitude, polar);
}

bool twSphere3d::Contains(const twVec3d& p) const
{
  return tw_detail::SphereContains(*this, p);
}
