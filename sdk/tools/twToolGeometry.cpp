#include "twToolGeometry.h"

#include <cmath>

void ClearPointAndDirection3f(twLine3f& line) { line.Clear(); }

float VectorAngle3f(const twVec3f& a, const twVec3f& b)
{
  // acos of the dot product cannot resolve small angles in float: a vector
  // whose normalised self-product rounds to 1 - 2^-24 comes out 3.5e-4 rad
  // away from itself.  The cross product carries small angles in full, and
  // vanishes exactly for equal vectors.
  const twVec3f na = a.Normalized(), nb = b.Normalized();
  return std::atan2(na.Cross(nb).Length(), na.Dot(nb));
}
