#pragma once
// Object and view transforms as OpenGL keeps them: 16 floats, column-major,
// element (r, c) at index 4c + r, translation in elements 12, 13 and 14.
// The default value is the identity.

#include "twVec3.h"

struct twXformf {
  float m[16];

  constexpr twXformf() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

  float& operator()(int r, int c) { return m[4 * c + r]; }
  float operator()(int r, int c) const { return m[4 * c + r]; }

  // Projective divide by w = m3 x + m7 y + m11 z + m15, unguarded: callers
  // pass matrices whose w does not vanish for their points.
  twVec3f TransformPoint(const twVec3f& p) const;
  // The same with w counting as 1 when |w| < 1e-8: what geometry is moved
  // with, where a projective matrix must not throw points to infinity.
  twVec3f TransformPointGuarded(const twVec3f& p) const;
  void TransformPointInPlace(twVec3f& p) const { p = TransformPoint(p); }
  void TransformPointCopy(const twVec3f& in, twVec3f& out) const { out = TransformPoint(in); }

  // The linear part, divided by the same w as a point (m15 included).
  twVec3f TransformVector(const twVec3f& v) const;
  twVec3f TransformVectorByValue(twVec3f v) const { return TransformVector(v); }

  // No projective part (w is 1 for every point): the inline forms below
  // then give what TransformPoint and TransformVector give, without the
  // division, for loops over whole point sets.
  bool IsAffine() const { return m[3] == 0.0f && m[7] == 0.0f && m[11] == 0.0f && m[15] == 1.0f; }
  twVec3f TransformAffineVector(const twVec3f& v) const
  {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
  }
  twVec3f TransformAffinePoint(const twVec3f& p) const
  {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  }

  // The matrix product this × right.
  twXformf operator*(const twXformf& right) const;

  bool IsIdentity() const;

  // How far the transform is from a rotation plus translation: the largest
  // of the projective terms, the basis lengths² − 1 and the basis dot products.
  float MaxDeviationFromRigid() const;
};
static_assert(sizeof(twXformf) == 64);

// A point given as three floats through `xf`, as twXformf::TransformPoint.
twVec3f TransformPointMat4f(const twXformf& xf, float x, float y, float z);

// In-place inverse of a 4x4 array by Gauss-Jordan elimination with full
// pivoting (either storage order: the inverse of the transpose is the
// transpose of the inverse).  A singular matrix prints "gaussj: Singular
// Matrix-1" or "-2" on standard output and answers false, the array half
// reduced.
bool InvertGaussJordan(float a[16]);
