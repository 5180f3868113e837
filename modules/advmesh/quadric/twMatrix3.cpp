/*
 * Inverts a 3x3 matrix through cross products of its rows. Adjoint supplies the cofactors, and
 * Invert takes the determinant from their first row before transposing and scaling them.
 */
#include "twMatrix3.h"

namespace twMatrix3Detail {

// The output must not overlap either input, as its first entries are written before the inputs are
// last read.
void Cross(const double* a, const double* b, double* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

} // namespace twMatrix3Detail

const twMatrix3 twMatrix3::kIdentity(1, 0, 0, 0, 1, 0, 0, 0, 1);
const twMatrix3 twMatrix3::kZero(0, 0, 0, 0, 0, 0, 0, 0, 0);
const twMatrix3 twMatrix3::kOnes(1, 1, 1, 1, 1, 1, 1, 1, 1);

twMatrix3::twMatrix3(double a00, double a01, double a02, double a10, double a11, double a12, double a20,
                     double a21, double a22)
    : m_{{a00, a01, a02}, {a10, a11, a12}, {a20, a21, a22}} {}

twMatrix3 twMatrix3::Adjoint() const {
  twMatrix3 a;
  twMatrix3Detail::Cross(m_[1], m_[2], a.m_[0]);
  twMatrix3Detail::Cross(m_[2], m_[0], a.m_[1]);
  twMatrix3Detail::Cross(m_[0], m_[1], a.m_[2]);
  return a;
}

double twMatrix3::Determinant() const {
  double c[3];
  twMatrix3Detail::Cross(m_[1], m_[2], c);
  return c[0] * m_[0][0] + c[1] * m_[0][1] + c[2] * m_[0][2];
}

double twMatrix3::Invert(twMatrix3& out) const {
  const twMatrix3 adjoint = Adjoint();
  // Reuses the adjoint's first row instead of calling Determinant. For diagonal 2, 4, 5 that row
  // is (20, 0, 0), the determinant 40, and the inverse's first entry 20 / 40 = 0.5.
  const double det = adjoint.m_[0][0] * m_[0][0] + adjoint.m_[0][1] * m_[0][1] + adjoint.m_[0][2] * m_[0][2];
  if (det == 0.0)
    return 0.0;
  out = adjoint.Transpose();
  out *= 1.0 / det;
  return det;
}

twMatrix3 twMatrix3::Transpose() const {
  twMatrix3 t;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      t.m_[i][j] = m_[j][i];
  return t;
}

twMatrix3& twMatrix3::operator*=(double s) {
  for (auto& row : m_)
    for (double& v : row)
      v *= s;
  return *this;
}
