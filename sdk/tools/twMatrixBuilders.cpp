/*
 * Fills 4x4 matrices that act on column vectors, with the translation in the fourth column.
 */
#include "twMatrixBuilders.h"

#include <cmath>

twMat4f MakeTranslationMat4f(const twVec3f& v)
{
  return {1, 0, 0, v.x, 0, 1, 0, v.y, 0, 0, 1, v.z, 0, 0, 0, 1};
}

twMat4f MakeScaleMat4f(const twVec3f& v)
{
  return {v.x, 0, 0, 0, 0, v.y, 0, 0, 0, 0, v.z, 0, 0, 0, 0, 1};
}

twMat4f MakeRotationMat4f(const twVec3f& axis, float angle)
{
  const twVec3f n = axis.Normalized();
  // Rodrigues' formula, written out below. For 90° about z, c = 0, s = 1 and k = 1, which turns x
  // into y.
  const float c = std::cos(angle), s = std::sin(angle), k = 1 - c;
  return {c + k * n.x * n.x,       k * n.x * n.y - s * n.z, k * n.x * n.z + s * n.y, 0,
          k * n.x * n.y + s * n.z, c + k * n.y * n.y,       k * n.y * n.z - s * n.x, 0,
          k * n.x * n.z - s * n.y, k * n.y * n.z + s * n.x, c + k * n.z * n.z,       0,
          0,                       0,                       0,                       1};
}
