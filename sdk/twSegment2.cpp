/*
 * Builds 2-D segments with a unit direction, tests two of them for crossing and finds the nearest
 * point on one. The crossing test uses the end points alone, while both nearest-point methods
 * measure along the direction set by the constructor, so it must match the ends.
 */
#include "twSegment2.h"

#include "twGeomTolerance.h"

#include <algorithm>
#include <cmath>

twSegment2f::twSegment2f(const twVec2f& a, const twVec2f& b) : start(a), end(b)
{
  const twVec2f d = b - a;
  // The fallback has unit length too, so projections stay finite when both ends coincide.
  direction = static_cast<double>(d.LengthSquared()) > twTolLength ? d.Normalized() : twVec2f(1, 0);
}

int twSegment2f::Intersect(const twSegment2f& other, float* t_this, float* t_other,
                           twVec2f* point) const
{
  const twVec2f& a0 = start;
  const twVec2f& a1 = end;
  const twVec2f& b0 = other.start;
  const twVec2f& b1 = other.end;
  // For (0,0)-(2,0) against (1,-1)-(1,1), den is 4 and num and num2 are 2: both parameters are
  // 0.5, the point (1,0).
  const double den = double(a1.y - a0.y) * (b0.x - b1.x) - double(a1.x - a0.x) * (b0.y - b1.y);
  const double num = double(b0.y - b1.y) * (a0.x - b0.x) - double(b0.x - b1.x) * (a0.y - b0.y);

  if (std::fabs(den) <= 1e-12) {
    // Parallel.  Collinear segments that share points answer -1; callers
    // act only on a proper crossing.
    const double side = double(a1.x - a0.x) * (b0.y - a0.y) - double(a1.y - a0.y) * (b0.x - a0.x);
    if (std::fabs(side) > 1e-12)
      return 0;
    // Compare along the wider axis: a vertical segment has only one x value.
    const bool use_x = std::fabs(a1.x - a0.x) >= std::fabs(a1.y - a0.y);
    auto coord = [use_x](const twVec2f& p) { return use_x ? p.x : p.y; };
    const float alo = std::min(coord(a0), coord(a1)), ahi = std::max(coord(a0), coord(a1));
    const float blo = std::min(coord(b0), coord(b1)), bhi = std::max(coord(b0), coord(b1));
    return (ahi < blo || bhi < alo) ? 0 : -1;
  }

  // Holds num / den to 0..1 without dividing; a negative den reverses the comparisons. Both limits
  // pass, so touching ends count as crossing.
  if (den > 0 ? (num < 0 || num > den) : (num > 0 || num < den))
    return 0;
  const double num2 = double(a1.x - a0.x) * (a0.y - b0.y) - double(a1.y - a0.y) * (a0.x - b0.x);
  if (den > 0 ? (num2 < 0 || num2 > den) : (num2 > 0 || num2 < den))
    return 0;

  const double ta = num / den;
  if (t_this)
    *t_this = static_cast<float>(ta);
  if (t_other)
    *t_other = static_cast<float>(num2 / den);
  if (point)
    *point = {static_cast<float>(a0.x + ta * (a1.x - a0.x)), static_cast<float>(a0.y + ta * (a1.y - a0.y))};
  return 1;
}

twSegment2d::twSegment2d(const twVec2d& a, const twVec2d& b) : start(a), end(b)
{
  const twVec2d d = b - a;
  direction = d.LengthSquared() > twTolLength ? d.Normalized() : twVec2d(1, 0);
}

double twSegment2d::ClosestPoint(const twVec2d& p, twVec2d& closest) const
{
  const twVec2d d = end - start;
  if (d.LengthSquared() < twTolLength) {
    closest = start;
  } else {
    // With a unit direction, t is a distance from start, hence the comparison with the length and
    // not with 1.
    const double t = Project(p);
    if (t < 0)
      closest = start;
    else if (t > d.Length())
      closest = end;
    else
      closest = PointAt(t);
  }
  return (p - closest).Length();
}

double twSegment2d::FootPoint(const twVec2d& p, twVec2d& foot) const
{
  foot = PointAt(Project(p));
  return (p - foot).Length();
}
