/*
 * Measures a float triangle and tests points against it. Ratios, angles and weights are computed
 * in double by the shared templates and narrowed on return. Containment and projection both
 * combine unclamped weights with the aspect ratio, so a point counts only on a triangle that has
 * not collapsed.
 */
#include "twTriangle3f.h"

#include "twPlane3f.h"
#include "twPlaneFrame.h"
#include "twTriangleMath.h"

twVec3f twTriangle3f::GetNormal() const { return (p1 - p0).Cross(p2 - p0).Normalized(); }

float twTriangle3f::GetArea() const { return 0.5f * (p1 - p0).Cross(p2 - p0).Length(); }

twVec3f twTriangle3f::GetCentroid() const
{
  constexpr float kThird = 0.33333334f;
  return p0 * kThird + p1 * kThird + p2 * kThird;
}

float twTriangle3f::GetPerimeter() const
{
  return (p1 - p0).Length() + (p2 - p1).Length() + (p0 - p2).Length();
}

float twTriangle3f::GetAspectRatio(float* lengths) const
{
  // The template fills doubles, so the lengths pass through a local array before narrowing.
  double l[3];
  const double ratio = tw_detail::AspectRatio(p0, p1, p2, l);
  if (lengths)
    for (int i = 0; i < 3; ++i)
      lengths[i] = static_cast<float>(l[i]);
  return static_cast<float>(ratio);
}

float twTriangle3f::GetMinAngle(int* corner) const
{
  return static_cast<float>(tw_detail::MinAngle(p0, p1, p2, corner));
}

float twTriangle3f::GetMaxAngle(int* corner) const
{
  return static_cast<float>(tw_detail::MaxAngle(p0, p1, p2, corner));
}

twVec3f twTriangle3f::GetBarycentric(const twVec3f& p, bool clamp) const
{
  return twVec3f(tw_detail::Barycentric(p0, p1, p2, p, clamp));
}

bool twTriangle3f::Contains(const twVec3f& p) const
{
  const twVec3f w = GetBarycentric(p, false);
  // Height above the plane is not tested: for corners (0,0,0), (1,0,0), (0,1,0) the point
  // (0.25,0.25,5) has weights (0.5,0.25,0.25) and is contained.
  return GetAspectRatio() < twAspectDegenerate && tw_detail::AllInUnitRange(w);
}

bool twTriangle3f::ProjectPoint(const twVec3f& p, twVec3f& projection, twVec3f& weights) const
{
  // The three-point plane's own axes, without the rest of the plane: this
  // runs for every face a surface search looks at.
  twVec3f u, v;
  tw_detail::ThreePointAxes(p0, p1, p2, u, v);
  const twVec3f d = p - p0;
  projection = p0 + u * d.Dot(u) + v * d.Dot(v);
  weights = GetBarycentric(projection, false);
  return tw_detail::AllInUnitRange(weights) && GetAspectRatio() < twAspectDegenerate;
}
