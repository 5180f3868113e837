/*
 * Builds a sphere as a plane frame with equal extents either side of its centre, and passes each
 * geometric query, with the whole object, to a tw_detail helper.
 */
#include "twSphere3f.h"

#include "twPlaneFrame.h"

#include <cmath>

twSphere3f::twSphere3f(const twVec3f& centre, float radius) : twPlane3f(centre, twVec3f(0, 0, 1))
{
  // The magnitude keeps each minimum at or below its maximum: radius -2 gives extents from -2 to
  // 2.
  const float r = std::fabs(radius);
  umax = vmax = wmax = r;
  umin = vmin = wmin = -r;
}

twSphere3f::twSphere3f(const twVec3f& centre, const twVec3f& u, const twVec3f& v, float radius)
{
  origin = centre;
  SetAxes(u, v);
  const float r = std::fabs(radius);
  umax = vmax = wmax = r;
  umin = vmin = wmin = -r;
}

twVec2f twSphere3f::GetSphericalTexCoords(const twVec3f& p, float rotation) const
{
  // The helper writes its results into doubles, which are narrowed to float only on return.
  double s = 0.0, t = 0.0;
  tw_detail::SphericalTexCoords(*this, p, rotation, s, t);
  return {float(s), float(t)};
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
  return tw_detail::SphereLineParameters(*this, line, t_far, t_near);
}
