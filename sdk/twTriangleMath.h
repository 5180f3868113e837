#pragma once
// Per-face formulas shared by the float, double and 2-D triangles.
// Internal to the sdk sources; intermediate values are carried in double.

#include "twGeomTolerance.h"
#include "twVec3.h"

#include <algorithm>
#include <cmath>

namespace tw_detail {

template <class V>
double Distance(const V& a, const V& b)
{
  return static_cast<double>((a - b).Length());
}

// Barycentric weights (w0, w1, w2) of p's projection onto the triangle.
// Degenerate triangles are treated as their longest edge; `clamp` pulls the
// weights onto the triangle in the fixed order w1, w2, w0 (for degenerate
// triangles too, so a point beyond the edge lands on its end).
template <class V>
twVec3d Barycentric(const V& p0, const V& p1, const V& p2, const V& p, bool clamp)
{
  const V e1 = p1 - p0, e2 = p2 - p0, d = p - p0;
  const double a = e1.Dot(e1), b = e1.Dot(e2), c = e2.Dot(e2);
  double det = a * c - b * b;
  double w0, w1, w2;

  bool degenerate_done = false;
  if (std::fabs(det) < twTolLength) {
    const double l01 = Distance(p0, p1), l12 = Distance(p1, p2), l02 = Distance(p0, p2);
    degenerate_done = true;
    if (l01 + l12 + l02 < twTolLength) {
      w0 = 1, w1 = 0, w2 = 0;
    } else if (l12 <= l02 && l01 <= l02) {
      w0 = Distance(p, p2) / l02, w1 = 0, w2 = 1 - w0;
    } else if (l01 >= l12 && l01 >= l02) {
      w1 = Distance(p, p0) / l01, w0 = 1 - w1, w2 = 0;
    } else if (l12 > 0) {
      w2 = Distance(p, p1) / l12, w1 = 1 - w2, w0 = 0;
    } else {
      degenerate_done = false;
      det = 1;
    }
  }

  if (!degenerate_done) {
    const double e1d = e1.Dot(d), e2d = e2.Dot(d);
    w1 = (c * e1d - b * e2d) / det;
    w2 = (a * e2d - b * e1d) / det;
    w0 = 1 - w1 - w2;
  }
  if (clamp) {
    if (w1 < 0) {
      w1 = 0;
      w2 = 1 - w0;
    } else if (w1 > 1) {
      w0 = 0, w1 = 1, w2 = 0;
    }
    if (w2 < 0) {
      w2 = 0;
      w0 = 1 - w1;
    } else if (w2 > 1) {
      w0 = 0, w1 = 0, w2 = 1;
    }
    if (w0 < 0) {
      w0 = 0;
      w1 = 1 - w2;
    } else if (w0 > 1) {
      w0 = 1, w1 = 0, w2 = 0;
    }
  }
  return {w0, w1, w2};
}

// Longest over shortest edge; 1e20 when the shortest is not above 1e-8.
template <class V>
double AspectRatio(const V& p0, const V& p1, const V& p2, double* lengths = nullptr)
{
  const double l01 = Distance(p0, p1), l12 = Distance(p1, p2), l02 = Distance(p0, p2);
  if (lengths) {
    lengths[0] = l01;
    lengths[1] = l12;
    lengths[2] = l02;
  }
  const double shortest = std::min({l01, l12, l02});
  if (shortest <= twTolParallel)
    return twAspectDegenerate;
  return std::max({l01, l12, l02}) / shortest;
}

// All three barycentric weights within [0, 1]: the point lies on the triangle.
template <class V>
bool AllInUnitRange(const V& w)
{
  return w.x >= 0 && w.x <= 1 && w.y >= 0 && w.y <= 1 && w.z >= 0 && w.z <= 1;
}

template <class V>
double AngleBetween(const V& a, const V& b)
{
  const double dot = static_cast<double>(a.Normalized().Dot(b.Normalized()));
  return std::acos(std::clamp(dot, -1.0, 1.0));
}

// Smallest interior angle (radians) and its corner; ties go to the lower
// corner; a triangle with an edge shorter than 1e-16 answers 0 at corner 0.
template <class V>
double MinAngle(const V& p0, const V& p1, const V& p2, int* corner)
{
  if (corner)
    *corner = 0;
  if (Distance(p0, p1) < twTolLength || Distance(p1, p2) < twTolLength ||
      Distance(p0, p2) < twTolLength)
    return 0;
  const double a0 = AngleBetween(p1 - p0, p2 - p0);
  const double a1 = AngleBetween(p0 - p1, p2 - p1);
  const double a2 = AngleBetween(p0 - p2, p1 - p2);
  int best = 0;
  double angle = a0;
  if (!(a1 >= a0 && a2 >= a0)) {
    if (a2 >= a1) {
      best = 1;
      angle = a1;
    } else {
      best = 2;
      angle = a2;
    }
  }
  if (corner)
    *corner = best;
  return angle;
}

// Largest interior angle (radians) and its corner; ties go to the lower
// corner.  A triangle collapsed along one edge (shorter than 1e-16) answers
// a right angle, one collapsed to a point a straight angle, both at corner
// 0: a face split keeps off such a triangle's widest corner either way.
template <class V>
double MaxAngle(const V& p0, const V& p1, const V& p2, int* corner)
{
  if (corner)
    *corner = 0;
  const int collapsed = (Distance(p1, p2) < twTolLength) + (Distance(p0, p2) < twTolLength) +
                        (Distance(p0, p1) < twTolLength);
  if (collapsed == 1)
    return 1.5707963267948966;
  if (collapsed > 1)
    return 3.141592653589793;
  const double angles[3] = {AngleBetween(p1 - p0, p2 - p0), AngleBetween(p0 - p1, p2 - p1),
                            AngleBetween(p0 - p2, p1 - p2)};
  int best = 0;
  for (int k = 1; k < 3; ++k)
    if (angles[k] > angles[best])
      best = k;
  if (corner)
    *corner = best;
  return angles[best];
}

}  // namespace tw_detail
