#pragma once
// 2-D segments with their unit direction (lasso edges, plane sections).
// A segment shorter than the length guard gets the direction (1, 0).

#include "twVec2.h"

struct twSegment2f {
  twVec2f start, end, direction{1, 0};

  twSegment2f() = default;
  twSegment2f(const twVec2f& a, const twVec2f& b);

  // Crossing with `other`: 1 when the segments cross, with the parameters
  // along this segment and along `other` (0 at start, 1 at end) and the
  // crossing point; 0 when they miss; -1 when they are collinear and share
  // points.  Parallel segments never answer 1.  Outputs may be null.
  int Intersect(const twSegment2f& other, float* t_this, float* t_other, twVec2f* point) const;
};

struct twSegment2d {
  twVec2d start, end, direction{1, 0};

  twSegment2d() = default;
  twSegment2d(const twVec2d& a, const twVec2d& b);

  double Project(const twVec2d& p) const { return (p - start).Dot(direction); }
  twVec2d PointAt(double t) const { return start + direction * t; }

  // Closest point of the segment to p and its distance.
  double ClosestPoint(const twVec2d& p, twVec2d& closest) const;
  // As ClosestPoint but on the infinite line through the segment: the foot
  // is not held between the ends.
  double FootPoint(const twVec2d& p, twVec2d& foot) const;
};
