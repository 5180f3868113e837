#pragma once
// Infinite lines and rays: an origin and a unit direction; a parameter t is
// a length along the direction.

#include "twGeomTolerance.h"
#include "twMat4.h"
#include "twVec3.h"

#include <type_traits>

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
  // lines (|d1 × d2|² below 1e-8 for float lines, 1e-16 for double lines)
  // answer the distance of other's origin from this line and leave both
  // points unchanged.
  T ClosestPoints(const twLine3T& other, twVec3T<T>& on_this, twVec3T<T>& on_other) const;

  // The pick ray through window point (x, y): the point is taken back
  // through the viewport, then the near (z = -1) and far (z = 1) points of
  // normalised device space are taken back to the world.
  static twLine3T FromScreenPoint(double x, double y, const twMat4d& inverse_viewport,
                                  const twMat4d& inverse_projection, const twMat4d& inverse_modelview)
    requires std::is_same_v<T, double>
  {
    const twVec3d device = TransformPointMat4d(inverse_viewport, {x, y, 1});
    const twMat4d unproject = inverse_modelview * inverse_projection;
    const twVec3d near_point = TransformPointMat4d(unproject, {device.x, device.y, -1});
    const twVec3d far_point = TransformPointMat4d(unproject, {device.x, device.y, 1});
    return FromPointAndDirection(near_point, far_point - near_point);
  }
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
  // Float lines stop trusting 1/g at 1e-8; the double lines of the widgets
  // (pick rays against handle axes) keep enough digits down to 1e-16.
  const double parallel_below = std::is_same_v<T, float> ? twTolParallel : twTolLength;
  if (static_cast<double>(g) < parallel_below)
    return (other.origin - FootOf(other.origin)).Length();
  const twVec3T<T> delta = other.origin - origin;
  const T t1 = Determinant3x3(delta, other.direction, n) / g;
  const T t2 = Determinant3x3(delta, direction, n) / g;
  on_this = PointAt(t1);
  on_other = other.PointAt(t2);
  return (on_this - on_other).Length();
}
