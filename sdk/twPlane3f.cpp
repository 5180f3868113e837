/*
 * Does the float plane's construction, projection, mirroring and containment tests. Most of it
 * rests on GetPlaneCoords and Evaluate, which undo each other for points in the plane while u and
 * v are unit length and perpendicular. Evaluate is virtual, so an override also changes Project,
 * the mirror methods and AngleOfPoint.
 */
#include "twPlane3f.h"

#include "twPlaneFrame.h"

#include <cmath>

twPlane3f::twPlane3f(const twVec3f& point, const twVec3f& n)
{
  tw_detail::SetPointNormalFrame(*this, point, n);
}

twPlane3f::twPlane3f(const twVec3f& p0, const twVec3f& p1, const twVec3f& p2)
{
  tw_detail::SetThreePointFrame(*this, p0, p1, p2);
}

bool twPlane3f::operator==(const twPlane3f& o) const { return tw_detail::SamePlane(*this, o); }

twVec3f twPlane3f::Evaluate(float a, float b) const { return origin + uAxis * a + vAxis * b; }

twVec2f twPlane3f::GetPlaneCoords(const twVec3f& p) const
{
  const twVec3f d = p - origin;
  return {d.Dot(uAxis), d.Dot(vAxis)};
}

twVec2f twPlane3f::GetTexCoords(const twVec3f& p) const
{
  double s = 0.0, t = 0.0;
  tw_detail::PlaneTexCoords(*this, p, s, t);
  return {float(s), float(t)};
}

void twPlane3f::SetAxes(const twVec3f& u, const twVec3f& v)
{
  uAxis = u.Normalized();
  vAxis = v.Normalized();
  normal = uAxis.Cross(vAxis).Normalized();
}

twVec2f twPlane3f::GetPlaneDirection(const twVec3f& d) const { return {d.Dot(uAxis), d.Dot(vAxis)}; }

twVec3f twPlane3f::EvaluateDirection(float a, float b) const { return uAxis * a + vAxis * b; }

twVec3f twPlane3f::Project(const twVec3f& p) const
{
  const twVec2f c = GetPlaneCoords(p);
  return Evaluate(c.x, c.y);
}

// On the default plane (0,0,3) projects to (0,0,0) and mirrors to (0,0,-3).
twVec3f twPlane3f::MirrorPoint(const twVec3f& p) const { return Project(p) * 2.0f - p; }

// Anchoring the direction at the origin and subtracting it again cancels the plane's position.
twVec3f twPlane3f::MirrorVector(const twVec3f& d) const { return MirrorPoint(origin + d) - origin; }

float twPlane3f::AbsDistance(const twVec3f& p) const { return std::fabs(SignedDistance(p)); }

// The border counts as inside, and the height of p above the plane is ignored.
bool twPlane3f::InsideRect(const twVec3f& p) const
{
  const twVec2f c = GetPlaneCoords(p);
  return umin <= c.x && c.x <= umax && vmin <= c.y && c.y <= vmax;
}

bool twPlane3f::InsideEllipse(const twVec3f& p) const
{
  if (!InsideRect(p))
    return false;
  const twVec2f c = GetPlaneCoords(p);
  // The radii are umax and vmax about the origin. With radii 2 and 1, (1, 0.5) gives 0.5 and is
  // inside, while the corner (2, 1) gives 2 and is not.
  return c.x * c.x / (umax * umax) + c.y * c.y / (vmax * vmax) <= 1.0f;
}

void twPlane3f::Flip()
{
  normal = -normal;
  uAxis = -uAxis;
}

bool twPlane3f::IntersectLine(const twLine3f& line, double& t) const
{
  return tw_detail::LineParameter(*this, line, t);
}

twMat4f twPlane3f::ToRotationMat4f() const
{
  return {uAxis.x,  uAxis.y,  uAxis.z,  0,
          vAxis.x,  vAxis.y,  vAxis.z,  0,
          normal.x, normal.y, normal.z, 0,
          0,        0,        0,        1};
}

float twPlane3f::AngleOfPoint(const twVec3f& p) const
{
  constexpr float kHalfPi = 1.5707964f;
  constexpr float kPi = 3.1415927f;
  const twLine3f axis(origin, origin + uAxis);
  const twVec3f s = axis.FootOf(p);
  const twVec3f q = Project(p);
  // Straight above or below the axis, s and q coincide and give no direction for the section
  // plane. A point on the axis itself gets -π/2.
  if (static_cast<double>((s - q).LengthSquared()) < twTolParallel)
    return (p - origin).Dot(normal) > 0 ? kHalfPi : -kHalfPi;

  const twLine3f radial(s, q);
  if (static_cast<double>(PointLineDistance3f(radial, p)) < twTolParallel)
    return (p - radial.origin).Dot(radial.direction) > 0 ? 0.0f : kPi;

  // A plane across the axis, with u from s towards q and v along the normal. As u always points to
  // p's side, (5,1,1) and (5,-1,1) on the default plane both give atan2(1, 1) = π/4.
  const twPlane3f section(s, q, s + normal);
  const twVec2f c = section.GetPlaneCoords(p);
  return std::atan2(c.y, c.x);
}
