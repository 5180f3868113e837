/*
 * Applies 4x4 matrices to points and vectors, multiplies and tests them, and inverts a 4x4 array
 * in place. The transforms differ in whether the translation is added and in how a vanishing w is
 * treated. InvertGaussJordan works on a bare array rather than a twXformf, and its answer must be
 * checked before the array is used. No state is kept between calls.
 */
#include "twXformf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <utility>

twVec3f twXformf::TransformPoint(const twVec3f& p) const
{
  const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  return {(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) / w,
          (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) / w,
          (m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]) / w};
}

twVec3f twXformf::TransformPointGuarded(const twVec3f& p) const
{
  float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  // The sign of w does not matter here: 1e-9 and -1e-9 both become 1, while -0.5 still divides.
  if (std::fabs(w) < 1e-8f)
    w = 1.0f;
  return {(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) / w,
          (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) / w,
          (m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]) / w};
}

twVec3f twXformf::TransformVector(const twVec3f& v) const
{
  // The vector's own components enter w, so with m15 = 2 and no other projective terms the result
  // is halved.
  const float w = m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15];
  return {(m[0] * v.x + m[4] * v.y + m[8] * v.z) / w,
          (m[1] * v.x + m[5] * v.y + m[9] * v.z) / w,
          (m[2] * v.x + m[6] * v.y + m[10] * v.z) / w};
}

twXformf twXformf::operator*(const twXformf& right) const
{
  // A separate result keeps both operands intact while sums are read from them, so a = a * b
  // works.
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
  // The comparison is exact: a rounding error in one element answers false, though -0 equals 0.
  return std::equal(std::begin(m), std::end(m), std::begin(identity.m));
}

float twXformf::MaxDeviationFromRigid() const
{
  const twVec3f a{m[0], m[1], m[2]};
  const twVec3f b{m[4], m[5], m[6]};
  const twVec3f c{m[8], m[9], m[10]};
  // Lengths stay squared, so a uniform scale of 2 yields 4 - 1 = 3. A mirror image yields 0 like a
  // rotation, because handedness is not tested.
  return std::max({std::fabs(m[3]), std::fabs(m[7]), std::fabs(m[11]), std::fabs(m[15] - 1),
                   std::fabs(a.LengthSquared() - 1), std::fabs(b.LengthSquared() - 1),
                   std::fabs(c.LengthSquared() - 1), std::fabs(a.Dot(b)), std::fabs(a.Dot(c)),
                   std::fabs(b.Dot(c))});
}

twVec3f TransformPointMat4f(const twXformf& xf, float x, float y, float z)
{
  return xf.TransformPoint({x, y, z});
}

bool InvertGaussJordan(float a[16])
{
  constexpr int n = 4;
  auto at = [a](int row, int col) -> float& { return a[n * row + col]; };

  int pivot_count[n] = {0, 0, 0, 0};
  int pivot_row[n];
  int pivot_col[n];
  // Kept across the steps: when no candidate compares (NaN entries) the
  // previous pivot is taken again, its counter passes 1 and the next search
  // reports the matrix as singular.
  int irow = 0;
  int icol = 0;

  for (int step = 0; step < n; ++step) {
    float largest = 0.0f;
    for (int j = 0; j < n; ++j) {
      // A count of 1 marks a row and column already reduced; neither may supply another pivot.
      if (pivot_count[j] == 1)
        continue;
      for (int k = 0; k < n; ++k) {
        if (pivot_count[k] == 0) {
          // Greater or equal: among equal magnitudes the last one wins, and
          // an all-zero remainder still yields a (zero) pivot.
          if (std::fabs(at(j, k)) >= largest) {
            largest = std::fabs(at(j, k));
            irow = j;
            icol = k;
          }
        } else if (pivot_count[k] > 1) {
          std::printf("gaussj: Singular Matrix-1\n");
          return false;
        }
      }
    }
    ++pivot_count[icol];
    // The pivot is moved onto the diagonal; the column order is put back
    // at the end.
    if (irow != icol)
      for (int l = 0; l < n; ++l)
        std::swap(at(irow, l), at(icol, l));
    pivot_row[step] = irow;
    pivot_col[step] = icol;

    if (at(icol, icol) == 0.0f) {
      std::printf("gaussj: Singular Matrix-2\n");
      return false;
    }
    const float pivot = at(icol, icol);
    // The pivot's slot starts as the identity's 1, so the division leaves the inverse's entry
    // there: pivot 4 becomes 0.25.
    at(icol, icol) = 1.0f;
    for (int l = 0; l < n; ++l)
      at(icol, l) /= pivot;
    for (int ll = 0; ll < n; ++ll) {
      if (ll == icol)
        continue;
      // Saved before its slot is cleared, since the loop needs it for the whole row. With pivot 4
      // and factor 2 the slot ends as 0 - 0.25 * 2 = -0.5.
      const float factor = at(ll, icol);
      at(ll, icol) = 0.0f;
      for (int l = 0; l < n; ++l)
        at(ll, l) -= at(icol, l) * factor;
    }
  }

  // Row swaps on the input appear as column swaps in the inverse, so they are undone last first.
  for (int l = n - 1; l >= 0; --l)
    if (pivot_row[l] != pivot_col[l])
      for (int k = 0; k < n; ++k)
        std::swap(at(k, pivot_row[l]), at(k, pivot_col[l]));
  return true;
}
