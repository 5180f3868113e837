#pragma once
// Infinite lines and rays: an origin and a unit direction; a parameter t is
// a length along the direction.

#include "twGeomTolerance.h"
#include "twVec3.h"

template <class T>
struct twLine3T {
  twVec3T<T> origin;
  twVec3T<T> direction;

  // Zero origin and zero direction.
  constexpr twLine3T() = default;

  // The line through p0 and p1, directed from p0 to p1.  Coincident points
  // give the direction (0, 0, 1).
  twLine3T(const twVec3T<T>& p0, const twVec3T<T>& p1) : origin(p0)
  {
    const twVec3T<T> d = p1 - p0;
    direction = static_cast<double>(d.Length()) > twTolLength ? d.Normalized() : twVec3T<T>(0, 0, 1);
  }

  // The line through `point` along `dir` (normalised; zero gives (0, 0, 1)).
  static twLine3T FromPointAndDirection(const twVec3T<T>& point, const twVec3T<T>& dir)
  {
    twLine3T line;
    line.origin = point;
    line.direction = dir.Normalized();
    return line;
  }

  void Clear() { origin = direction = twVec3T<T>(); }

  twVec3T<T> PointAt(T t) const { return origin + direction * t; }
  twVec3T<T> FootOf(const twVec3T<T>& p) const { return PointAt((p - origin).Dot(direction)); }

  // Closest points of this line and `other` and their distance.  Parallel
  // lines (|d1 × d2|² below 1e-8) answer the distance of other's origin from
  // this line and leave both points unchanged.
  T ClosestPoints(const twLine3T& other, twVec3T<T>& on_this, twVec3T<T>& on_other) const;
};

using twLine3f = twLine3T<float>;
using twLine3d = twLine3T<double>;

inline twVec3d LinePointAt3d(const twLine3d& line, double t) { return line.PointAt(t); }
inline twVec3f LinePointAt3f(const twLine3f& line, float t) { return line.PointAt(t); }

inline double PointLineDistance3d(const twLine3d& line, const twVec3d& p)
{
  return (p - line.FootOf(p)).Length();
}
inline float PointLineDistanceSquared3f(const twLine3f& line, const twVec3f& p)
{
  return (p - line.FootOf(p)).LengthSquared();
}
inline float PointLineDistance3f(const twLine3f& line, const twVec3f& p)
{
  return (p - line.FootOf(p)).Length();
}

template <class T>
T twLine3T<T>::ClosestPoints(const twLine3T& other, twVec3T<T>& on_this, twVec3T<T>& on_other) const
{
  const twVec3T<T> n = direction.Cross(other.direction);
  const T g = n.LengthSquared();
  if (static_cast<double>(g) < twTolParallel)
    return (other.origin - FootOf(other.origin)).Length();
  const twVec3T<T> delta = other.origin - origin;
  const T t1 = Determinant3x3(delta, other.direction, n) / g;
  const T t2 = Determinant3x3(delta, direction, n) / g;
  on_this = PointAt(t1);
  on_other = other.PointAt(t2);
  return (on_this - on_other).Length();
}
