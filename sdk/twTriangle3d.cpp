/*
 * Measures a double-precision triangle and answers point projections and line hits on it. Aspect
 * ratio, angles and weights come from the shared templates, called with the corners in order, so a
 * reported corner index 0, 1 or 2 means p0, p1 or p2. Projection first drops the point onto the
 * plane and then judges the landing spot by its weights.
 */
#include "twTriangle3d.h"

#include "twPlane3d.h"
#include "twPlaneFrame.h"
#include "twTriangle3f.h"
#include "twTriangleMath.h"

namespace {

// Hit of the line with the triangle's plane and the inside test; shared by
// the line and the ray form.
bool HitLine(const twTriangle3d& tri, const twLine3d& line, double& t, bool ray)
{
  twVec3d n = (tri.p1 - tri.p0).Cross(tri.p2 - tri.p0);
  // Collapsed or collinear corners span no plane. This exit and the parallel one below leave t
  // unwritten.
  if (n.Length() <= twTolLength)
    return false;
  n.Normalize();
  const double den = n.Dot(line.direction);
  if (std::fabs(den) < twTolParallel)
    return false;
  t = n.Dot(tri.p0 - line.origin) / den;
  if (ray && t < 0)
    return false;
  const twVec3d h = line.PointAt(t);
  // n comes from the same corner order as the edges, so a hit inside gives three non-negative
  // products for either orientation; accepting zero keeps hits on an edge.
  if ((tri.p1 - tri.p0).Cross(h - tri.p0).Dot(n) < 0 || (tri.p2 - tri.p1).Cross(h - tri.p1).Dot(n) < 0 ||
      (tri.p0 - tri.p2).Cross(h - tri.p2).Dot(n) < 0)
    return false;
  return true;
}

}  // namespace

twTriangle3d& twTriangle3d::operator=(const twTriangle3f& t)
{
  p0 = twVec3d(t.p0);
  p1 = twVec3d(t.p1);
  p2 = twVec3d(t.p2);
  return *this;
}

twVec3d twTriangle3d::GetNormal() const { return GetAreaVector().Normalized(); }

twVec3d twTriangle3d::GetAreaVector() const { return (p1 - p0).Cross(p2 - p0); }

twVec3d twTriangle3d::GetCentroid() const
{
  constexpr double kThird = 0.33333334f;
  return p0 * kThird + p1 * kThird + p2 * kThird;
}

double twTriangle3d::GetPerimeter() const
{
  return (p1 - p0).Length() + (p2 - p1).Length() + (p0 - p2).Length();
}

double twTriangle3d::GetAspectRatio() const { return tw_detail::AspectRatio(p0, p1, p2); }

double twTriangle3d::GetMinAngle(int* corner) const { return tw_detail::MinAngle(p0, p1, p2, corner); }

double twTriangle3d::GetMaxAngle(int* corner) const { return tw_detail::MaxAngle(p0, p1, p2, corner); }

twVec3d twTriangle3d::GetBarycentric(const twVec3d& p, bool clamp) const
{
  return tw_detail::Barycentric(p0, p1, p2, p, clamp);
}

bool twTriangle3d::ProjectPoint(const twVec3d& p, twVec3d& projection, twVec3d& weights) const
{
  // The three-point plane's own axes, without the rest of the plane: this
  // runs for every face a surface search looks at.
  twVec3d u, v;
  tw_detail::ThreePointAxes(p0, p1, p2, u, v);
  const twVec3d d = p - p0;
  projection = p0 + u * d.Dot(u) + v * d.Dot(v);
  weights = GetBarycentric(projection, false);
  // A collapsed triangle can still give weights in range, because they are then measured along its
  // longest edge. The aspect ratio, 1e20 once the shortest edge is no longer than 1e-8, rejects
  // it. Both outputs are filled in even when the result is false.
  return tw_detail::AllInUnitRange(weights) && GetAspectRatio() < twAspectUsable;
}

bool twTriangle3d::ProjectPoint(const twVec3d& p, twVec3d& projection) const
{
  twVec3d weights;
  return ProjectPoint(p, projection, weights);
}

bool twTriangle3d::IntersectLine(const twLine3d& line, double& t) const
{
  return HitLine(*this, line, t, false);
}

bool twTriangle3d::IntersectRay(const twLine3d& ray, double& t) const
{
  return HitLine(*this, ray, t, true);
}
