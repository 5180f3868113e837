#pragma once
// A 3x3 matrix of doubles, row-major: the quadratic part of an error
// quadric, inverted to find the point of least error.

class twMatrix3 {
public:
  twMatrix3() = default;
  twMatrix3(double a00, double a01, double a02, double a10, double a11, double a12, double a20, double a21,
            double a22);

  double* Row(int i) { return m_[i]; }
  const double* Row(int i) const { return m_[i]; }
  double& operator()(int i, int j) { return m_[i][j]; }
  double operator()(int i, int j) const { return m_[i][j]; }

  // Rows (r1 x r2, r2 x r0, r0 x r1).
  twMatrix3 Adjoint() const;
  double Determinant() const;
  // out = transpose(adjoint) / det.  A singular matrix answers 0 and leaves
  // out as it was, so the caller can fall back without a half-written result.
  double Invert(twMatrix3& out) const;
  twMatrix3 Transpose() const;
  twMatrix3& operator*=(double s);

  static const twMatrix3 kIdentity;
  static const twMatrix3 kZero;
  static const twMatrix3 kOnes;

private:
  double m_[3][3] = {};
};
