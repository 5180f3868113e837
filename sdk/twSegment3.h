#pragma once
// 3-D segments: the line from origin to end plus the end point.

#include "twLine3.h"

#include <type_traits>

template <class T>
struct twSegment3T : twLine3T<T> {
  twVec3T<T> end;

  constexpr twSegment3T() = default;
  twSegment3T(const twVec3T<T>& p0, const twVec3T<T>& p1) : twLine3T<T>(p0, p1), end(p1) {}

  T LengthSquared() const { return (end - this->origin).LengthSquared(); }
  T Length() const { return (end - this->origin).Length(); }

  // Closest point of the segment to p, and its squared distance.  A segment
  // shorter than the length guard (double: 1e-32 squared, float: 1e-16)
  // answers its origin.
  T ClosestPointSquared(const twVec3T<T>& p, twVec3T<T>& closest) const
  {
    const double guard = std::is_same_v<T, float> ? twTolLength : twTolLengthSq;
    if (static_cast<double>(LengthSquared()) < guard) {
      closest = this->origin;
    } else {
      const T t = (p - this->origin).Dot(this->direction);
      if (t < T(0))
        closest = this->origin;
      else if (t > Length())
        closest = end;
      else
        closest = this->PointAt(t);
    }
    return (p - closest).LengthSquared();
  }

  T ClosestPoint(const twVec3T<T>& p, twVec3T<T>& closest) const
  {
    return std::sqrt(ClosestPointSquared(p, closest));
  }

  // |end − closest point| / length: 0 at the end, 1 at the origin; 1 for a
  // zero-length segment.
  T RelativeDistanceFromEnd(const twVec3T<T>& p) const
  {
    const T len = Length();
    if (len == T(0))
      return T(1);
    twVec3T<T> closest;
    ClosestPointSquared(p, closest);
    return (end - closest).Length() / len;
  }
};

using twSegment3f = twSegment3T<float>;
using twSegment3d = twSegment3T<double>;

inline float ClosestPointSquared3f(const twSegment3f& s, const twVec3f& p, twVec3f& closest)
{
  return s.ClosestPointSquared(p, closest);
}
