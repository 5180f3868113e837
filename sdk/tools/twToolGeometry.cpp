#include "twToolGeometry.h"

#include <cmath>

void IntersectPlaneWithCornerEdges(const twVec3f& p0, const twVec3f& p1, const twVec3f& p2, twVec3f& out1,
                                   twVec3f& out2, const twPlane3f& plane)
{
  const twLine3f e1(p0, p1), e2(p0, p2);
  double t1 = 0, t2 = 0;
  plane.IntersectLine(e1, t1);
  plane.IntersectLine(e2, t2);
  out1 = e1.PointAt(static_cast<float>(t1));
  out2 = e2.PointAt(static_cast<float>(t2));
}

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
