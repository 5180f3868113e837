#include "twToolGeometry.h"

#include <cmath>

void ClearPointAndDirection3f(twLine3f& line) { line.Clear(); }

namespace {

template <class T>
T VectorAngle(const twVec3T<T>& a, const twVec3T<T>& b)
{
  // acos of the dot product cannot resolve small angles: in float a vector
  // whose normalised self-product rounds to 1 - 2^-24 comes out 3.5e-4 rad
  // away from itself (1.5e-8 rad in double).  The cross product carries
  // small angles in full, vanishes exactly for equal vectors, and never
  // leaves the domain the way a rounded dot product leaves [-1, 1].
  const twVec3T<T> na = a.Normalized(), nb = b.Normalized();
  return std::atan2(na.Cross(nb).Length(), na.Dot(nb));
}

}  // namespace

float VectorAngle3f(const twVec3f& a, const twVec3f& b) { return VectorAngle(a, b); }

double VectorAngle3d(const twVec3d& a, const twVec3d& b) { return VectorAngle(a, b); }
