#include "twToolGeometry.h"

#include <algorithm>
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
  const float dot = a.Normalized().Dot(b.Normalized());
  return std::acos(std::clamp(dot, -1.0f, 1.0f));
}
