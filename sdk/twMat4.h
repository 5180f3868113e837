#pragma once
// 4x4 matrices, row-major: element (r, c) at index 4r + c, translation in
// elements 3, 7 and 11, points are column vectors multiplied from the right.
// The default value is the identity.

#include "twVec2.h"
#include "twVec3.h"

template <class T>
struct twMat4T {
  T m[16];

  constexpr twMat4T() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
  constexpr twMat4T(T m0, T m1, T m2, T m3, T m4, T m5, T m6, T m7, T m8, T m9, T m10, T m11,
                    T m12, T m13, T m14, T m15)
      : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15}
  {
  }

  T& operator()(int r, int c) { return m[4 * r + c]; }
  T operator()(int r, int c) const { return m[4 * r + c]; }
  bool operator==(const twMat4T& o) const = default;

  void SetIdentity() { *this = twMat4T(); }

  // Gauss-Jordan elimination with partial pivoting.  A singular matrix is
  // not reported: a zero pivot is simply not divided by, and the caller gets
  // whatever the elimination left (callers pass invertible matrices).
  twMat4T Inverse() const;
};

using twMat4f = twMat4T<float>;
using twMat4d = twMat4T<double>;
static_assert(sizeof(twMat4f) == 64);
static_assert(sizeof(twMat4d) == 128);

// M·(p, 1) divided by its w; a w below 1e-8 in magnitude counts as 1.
twVec3d TransformPointMat4d(const twMat4d& m, const twVec3d& p);
// The x and y of TransformPointMat4d.
twVec2d ProjectToScreen(const twMat4d& m, const twVec3d& p);
