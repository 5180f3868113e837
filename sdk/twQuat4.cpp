/*
 * Builds, combines and normalises rotation quaternions and converts them to matrices, with the
 * scalar part last. Matrix conversion normalises its input itself, so callers may pass a
 * quaternion of other than unit length. Templates hold the shared arithmetic, and the float and
 * double functions differ in the shortest input they accept.
 */
#include "twQuat4.h"

#include "twGeomTolerance.h"

#include <cmath>

namespace {

template <class T>
twQuat4T<T> Normalized(const twQuat4T<T>& q)
{
  const T len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  // Only a length of exactly zero is replaced here; ToMatrix applies its own, wider limit first.
  if (len == T(0))
    return {};
  return {q.x / len, q.y / len, q.z / len, q.w / len};
}

template <class T>
twMat4T<T> ToMatrix(const twQuat4T<T>& q, double min_length_sq)
{
  const double len_sq = static_cast<double>(q.x) * q.x + static_cast<double>(q.y) * q.y +
                        static_cast<double>(q.z) * q.z + static_cast<double>(q.w) * q.w;
  if (len_sq < min_length_sq)
    return {};
  const twQuat4T<T> n = Normalized(q);
  const T x = n.x, y = n.y, z = n.z, w = n.w;
  // A quarter turn about z, (0, 0, 0.7071, 0.7071), gives the rows 0, -1, 0 and 1, 0, 0, so x
  // turns into y for column vectors.
  return {1 - 2 * (y * y + z * z), 2 * (x * y - z * w),     2 * (x * z + y * w),     0,
          2 * (x * y + z * w),     1 - 2 * (x * x + z * z), 2 * (y * z - x * w),     0,
          2 * (x * z - y * w),     2 * (y * z + x * w),     1 - 2 * (x * x + y * y), 0,
          0,                       0,                       0,                       1};
}

}  // namespace

twQuat4d QuaternionFromAxisAngle(const twVec3d& axis, double angle)
{
  const twVec3d n = axis.Normalized();
  const double s = std::sin(angle / 2);
  return {n.x * s, n.y * s, n.z * s, std::cos(angle / 2)};
}

twQuat4d NormalizeQuaternion(const twQuat4d& q) { return Normalized(q); }
twQuat4f NormalizeQuaternion(const twQuat4f& q) { return Normalized(q); }

twMat4d QuaternionToMatrix(const twQuat4d& q) { return ToMatrix(q, twTolLengthSq); }
// The limit is compared with the squared length, so 1e-16 means a length of 1e-8.
twMat4f QuaternionToMatrix(const twQuat4f& q) { return ToMatrix(q, twTolLength); }

twQuat4d MultiplyQuaternions(const twQuat4d& p, const twQuat4d& q)
{
  const twVec3d pv(p.x, p.y, p.z), qv(q.x, q.y, q.z);
  // The cross product makes the order matter. Two quarter turns about z give z = 0.5 + 0.5 = 1 and
  // w = 0.5 - 0.5 = 0, a half turn.
  const twVec3d v = qv * p.w + pv * q.w + pv.Cross(qv);
  return {v.x, v.y, v.z, p.w * q.w - pv.Dot(qv)};
}
