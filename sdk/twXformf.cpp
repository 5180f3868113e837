#include "twXformf.h"

#include <algorithm>
#include <cmath>
#include <iterator>

twVec3f twXformf::TransformPoint(const twVec3f& p) const
{
  const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  return {(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) / w,
          (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) / w,
          (m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]) / w};
}

twVec3f twXformf::TransformVector(const twVec3f& v) const
{
  const float w = m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15];
  return {(m[0] * v.x + m[4] * v.y + m[8] * v.z) / w,
          (m[1] * v.x + m[5] * v.y + m[9] * v.z) / w,
          (m[2] * v.x + m[6] * v.y + m[10] * v.z) / w};
}

twXformf twXformf::operator*(const twXformf& right) const
{
  twXformf out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float sum = 0;
      for (int k = 0; k < 4; ++k)
        sum += (*this)(r, k) * right(k, c);
      out(r, c) = sum;
    }
  return out;
}

bool twXformf::IsIdentity() const
{
  const twXformf identity;
  return std::equal(std::begin(m), std::end(m), std::begin(identity.m));
}

float twXformf::MaxDeviationFromRigid() const
{
  const twVec3f a{m[0], m[1], m[2]};
  const twVec3f b{m[4], m[5], m[6]};
  const twVec3f c{m[8], m[9], m[10]};
  return std::max({std::fabs(m[3]), std::fabs(m[7]), std::fabs(m[11]), std::fabs(m[15] - 1),
                   std::fabs(a.LengthSquared() - 1), std::fabs(b.LengthSquared() - 1),
                   std::fabs(c.LengthSquared() - 1), std::fabs(a.Dot(b)), std::fabs(a.Dot(c)),
                   std::fabs(b.Dot(c))});
}

twVec3f TransformPointMat4f(const twXformf& xf, float x, float y, float z)
{
  return xf.TransformPoint({x, y, z});
}
