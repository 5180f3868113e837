#pragma once
// 4x4 matrices, row-major: element (r, c) at index 4r + c, translation in
// elements 3, 7 and 11, points are column vectors multiplied from the right.
// The default value is the identity.

#include "twGeomTolerance.h"
#include "twVec2.h"
#include "twVec3.h"
#include "twXformf.h"

#include <cmath>

template <class T>
struct twMat4T {
  T m[16];

  constexpr twMat4T() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
  // Element-wise conversion (a float matrix widened to double).
  template <class U>
  constexpr explicit twMat4T(const twMat4T<U>& o) : m{}
  {
    for (int i = 0; i < 16; ++i)
      m[i] = static_cast<T>(o.m[i]);
  }
  // Only widening is offered as assignment; narrowing must be spelled out.
  template <class U>
    requires(sizeof(U) < sizeof(T))
  twMat4T& operator=(const twMat4T<U>& o)
  {
    return *this = twMat4T(o);
  }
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
  // The same elimination for callers that may meet a singular matrix: false
  // (and `out` untouched) when a pivot vanishes against the size of the
  // entries or the result is not finite.
  bool InverseChecked(twMat4T& out) const;

  twMat4T Transposed() const
  {
    twMat4T t;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        t(r, c) = (*this)(c, r);
    return t;
  }

  // The product this × o: o is applied first to a column vector.
  twMat4T operator*(const twMat4T& o) const
  {
    twMat4T p;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        p(r, c) = (*this)(r, 0) * o(0, c) + (*this)(r, 1) * o(1, c) + (*this)(r, 2) * o(2, c) +
                  (*this)(r, 3) * o(3, c);
    return p;
  }

  // The rotation of the unit quaternion (x, y, z, w) with the translation
  // (tx, ty, tz) in elements 12 to 14, in the raw element layout the widget
  // matrices use (a point as a row vector from the left).  A quaternion
  // that is not unit is normalised on the way; a zero one gives the
  // identity rotation.
  void SetQuaternion(T w, T x, T y, T z, T tx, T ty, T tz)
  {
    const T n = w * w + x * x + y * y + z * z;
    const T s = n > T(0) ? T(2) / n : T(0);
    m[0] = T(1) - s * (y * y + z * z);
    m[1] = s * (x * y + w * z);
    m[2] = s * (x * z - w * y);
    m[3] = T(0);
    m[4] = s * (x * y - w * z);
    m[5] = T(1) - s * (x * x + z * z);
    m[6] = s * (y * z + w * x);
    m[7] = T(0);
    m[8] = s * (x * z + w * y);
    m[9] = s * (y * z - w * x);
    m[10] = T(1) - s * (x * x + y * y);
    m[11] = T(0);
    m[12] = tx;
    m[13] = ty;
    m[14] = tz;
    m[15] = T(1);
  }
  // this = this × o.
  void Multiply(const twMat4T& o) { *this = *this * o; }
  // this = this × (the rotation of the quaternion, no translation).
  void Rotate(T w, T x, T y, T z)
  {
    twMat4T q;
    q.SetQuaternion(w, x, y, z, T(0), T(0), T(0));
    Multiply(q);
  }
  // Adds the translation scaled by each row's projective element.  In the
  // widget layout (a row vector from the left) the translation acts after
  // what the matrix held.
  void Translate(T tx, T ty, T tz)
  {
    for (int r = 0; r < 4; ++r) {
      const T h = (*this)(r, 3);
      (*this)(r, 0) += tx * h;
      (*this)(r, 1) += ty * h;
      (*this)(r, 2) += tz * h;
    }
  }

  // In place, the inverse of a rotation followed by a translation (m
  // row-major): the rotation part transposed, the translation -R^T t.  Any
  // projective row is dropped, so it stays exact where a general inverse
  // would round.
  static void InvertRigid(T m[16])
  {
    const T in[16] = {m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7],
                      m[8], m[9], m[10], m[11], m[12], m[13], m[14], m[15]};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        m[4 * r + c] = in[4 * c + r];
    for (int r = 0; r < 3; ++r)
      m[4 * r + 3] = -(in[r] * in[3] + in[4 + r] * in[7] + in[8 + r] * in[11]);
    m[12] = m[13] = m[14] = T(0);
    m[15] = T(1);
  }
  twMat4T RigidInverse() const
  {
    twMat4T out = *this;
    InvertRigid(out.m);
    return out;
  }

  // The upper-left 3×3 block applied to a vector (no translation).
  twVec3T<T> RotateVector(const twVec3T<T>& v) const
  {
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
            m[8] * v.x + m[9] * v.y + m[10] * v.z};
  }
};

using twMat4f = twMat4T<float>;
using twMat4d = twMat4T<double>;
static_assert(sizeof(twMat4f) == 64);
static_assert(sizeof(twMat4d) == 128);

// Window matrix of the viewport (x, y, w, h): the clip-space square -1..1
// onto the pixel rectangle, depth passed through.
twMat4d MakeViewportMat4d(double x, double y, double w, double h);
twMat4f MakeViewportMat4f(float x, float y, float w, float h);

// M·(p, 1) divided by its w; a w below 1e-8 in magnitude counts as 1.
twVec3d TransformPointMat4d(const twMat4d& m, const twVec3d& p);
// The same in single precision: (x, y, z) / w, w counting as 1 when
// |w| < 1e-8.  Points of every frame product go through it.
twVec3f TransformPointGuarded(const twMat4f& m, const twVec3f& p);
// The upper-left 3×3 block applied to a vector.
twVec3f TransformVectorMat4f(const twMat4f& m, const twVec3f& v);

// The same matrix in the other storage order: object transforms and frame
// matrices are kept column-major (twXformf), products are row-major.
twMat4f ToMat4f(const twXformf& xf);
twXformf ToXformf(const twMat4f& m);

// The translation by t, and the scaling by s about the origin.
twMat4f TranslationMat4f(const twVec3f& t);
twMat4f ScalingMat4f(const twVec3f& s);

// The x and y of TransformPointMat4d, inline: selections project every
// vertex of a scan through it.
inline twVec2d ProjectToScreen(const twMat4d& m, const twVec3d& p)
{
  double w = m.m[12] * p.x + m.m[13] * p.y + m.m[14] * p.z + m.m[15];
  if (std::fabs(w) < twTolParallel)
    w = 1.0;
  return {(m.m[0] * p.x + m.m[1] * p.y + m.m[2] * p.z + m.m[3]) / w,
          (m.m[4] * p.x + m.m[5] * p.y + m.m[6] * p.z + m.m[7]) / w};
}
