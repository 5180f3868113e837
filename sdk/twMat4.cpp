#include "twMat4.h"

#include "twGeomTolerance.h"

#include <cmath>
#include <utility>

template <class T>
twMat4T<T> twMat4T<T>::Inverse() const
{
  twMat4T a = *this;
  twMat4T inv;
  for (int col = 0; col < 4; ++col) {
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
  return inv;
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

twVec2d ProjectToScreen(const twMat4d& m, const twVec3d& p)
{
  const twVec3d q = TransformPointMat4d(m, p);
  return {q.x, q.y};
}
