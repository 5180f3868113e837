#include "twMat4.h"

#include "twGeomTolerance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Gauss-Jordan elimination of `a` into the identity, applied alike to `inv`
// (which starts as the identity).  A zero pivot leaves its row unscaled.
// Returns the smallest pivot magnitude met, so that a caller can judge
// singularity without a second pass.
template <class T>
T Eliminate(twMat4T<T> a, twMat4T<T>& inv)
{
  T smallest_pivot = std::numeric_limits<T>::infinity();
  for (int col = 0; col < 4; ++col) {
    // Strictly larger: on equal magnitudes the first row keeps the pivot.
    int pivot = col;
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(a(r, col)) > std::fabs(a(pivot, col)))
        pivot = r;
    if (pivot != col) {
      for (int c = 0; c < 4; ++c) {
        std::swap(a(col, c), a(pivot, c));
        std::swap(inv(col, c), inv(pivot, c));
      }
    }
    const T p = a(col, col);
    smallest_pivot = std::min(smallest_pivot, T(std::fabs(p)));
    if (p != T(0)) {
      for (int c = 0; c < 4; ++c) {
        a(col, c) /= p;
        inv(col, c) /= p;
      }
    }
    for (int r = 0; r < 4; ++r) {
      if (r == col)
        continue;
      const T f = a(r, col);
      if (f == T(0))
        continue;
      for (int c = 0; c < 4; ++c) {
        a(r, c) -= f * a(col, c);
        inv(r, c) -= f * inv(col, c);
      }
    }
  }
  return smallest_pivot;
}

}  // namespace

template <class T>
twMat4T<T> twMat4T<T>::Inverse() const
{
  twMat4T inv;
  Eliminate(*this, inv);
  return inv;
}

template <class T>
bool twMat4T<T>::InverseChecked(twMat4T& out) const
{
  T scale = 0;
  for (T e : m) {
    if (!std::isfinite(e))
      return false;
    scale = std::max(scale, T(std::fabs(e)));
  }
  if (scale == T(0))
    return false;

  // Partial pivoting keeps the entries near the scale of the input, so a
  // pivot within a few rounding steps of zero relative to that scale is
  // cancellation noise of a singular matrix, not a true pivot: dividing by
  // it would hand back huge finite garbage instead of a failure.
  twMat4T inv;
  const T smallest_pivot = Eliminate(*this, inv);
  if (smallest_pivot <= T(16) * std::numeric_limits<T>::epsilon() * scale)
    return false;
  for (T e : inv.m)
    if (!std::isfinite(e))
      return false;
  out = inv;
  return true;
}

template struct twMat4T<float>;
template struct twMat4T<double>;

twVec3d TransformPointMat4d(const twMat4d& m, const twVec3d& p)
{
  double w = m.m[12] * p.x + m.m[13] * p.y + m.m[14] * p.z + m.m[15];
  if (std::fabs(w) < twTolParallel)
    w = 1.0;
  return {(m.m[0] * p.x + m.m[1] * p.y + m.m[2] * p.z + m.m[3]) / w,
          (m.m[4] * p.x + m.m[5] * p.y + m.m[6] * p.z + m.m[7]) / w,
          (m.m[8] * p.x + m.m[9] * p.y + m.m[10] * p.z + m.m[11]) / w};
}

twVec3f TransformPointGuarded(const twMat4f& m, const twVec3f& p)
{
  float w = m.m[12] * p.x + m.m[13] * p.y + m.m[14] * p.z + m.m[15];
  if (std::fabs(w) < 1e-8f)
    w = 1.0f;
  return {(m.m[0] * p.x + m.m[1] * p.y + m.m[2] * p.z + m.m[3]) / w,
          (m.m[4] * p.x + m.m[5] * p.y + m.m[6] * p.z + m.m[7]) / w,
          (m.m[8] * p.x + m.m[9] * p.y + m.m[10] * p.z + m.m[11]) / w};
}

twVec3f TransformVectorMat4f(const twMat4f& m, const twVec3f& v) { return m.RotateVector(v); }

twMat4f ToMat4f(const twXformf& xf)
{
  twMat4f m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      m(r, c) = xf(r, c);
  return m;
}

twXformf ToXformf(const twMat4f& m)
{
  twXformf xf;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      xf(r, c) = m(r, c);
  return xf;
}

twMat4f TranslationMat4f(const twVec3f& t)
{
  twMat4f m;
  m(0, 3) = t.x;
  m(1, 3) = t.y;
  m(2, 3) = t.z;
  return m;
}

twMat4f ScalingMat4f(const twVec3f& s)
{
  twMat4f m;
  m(0, 0) = s.x;
  m(1, 1) = s.y;
  m(2, 2) = s.z;
  return m;
}

twMat4d MakeViewportMat4d(double x, double y, double w, double h)
{
  return {w / 2, 0, 0, x + w / 2,
          0, h / 2, 0, y + h / 2,
          0, 0, 1, 0,
          0, 0, 0, 1};
}

twMat4f MakeViewportMat4f(float x, float y, float w, float h)
{
  return {w / 2, 0, 0, x + w / 2,
          0, h / 2, 0, y + h / 2,
          0, 0, 1, 0,
          0, 0, 0, 1};
}
