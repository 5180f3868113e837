/*
 * Builds and solves a 6 x 6 least-squares system for three angles and a shift, then converts the
 * answer to a quaternion and translation. SolvePointToPlane drives the other four methods in a
 * fixed order: factor, substitute, build the rotation, convert it. No state is kept between calls.
 */
#include "twPointToPlaneSolver.h"

#include <cmath>
#include <cstdio>

// Row i starts at j = i, so diag[i] exists before the rest of the row divides by it. With A00 = 4,
// A01 = 2, A11 = 5: diag[0] = 2, A[1][0] = 1, diag[1] = 2. The 1e-7 limit is absolute, so it
// depends on the scale of the input.
bool twPointToPlaneSolver::CholeskyDecompose(double A[6][6], double diag[6])
{
  for (int i = 0; i < 6; ++i)
    for (int j = i; j < 6; ++j) {
      double s = A[i][j];
      for (int k = 0; k < i; ++k)
        s -= A[i][k] * A[j][k];
      if (i == j) {
        if (s < 0.0) {
          std::fprintf(stderr, "Cholesky: matrix not pos.semidef. (%f)\n", s);
          return false;
        }
        if (s > -1e-7 && s < 1e-7) {
          std::fprintf(stderr, "Cholesky: matrix not pos.def.\n");
          return false;
        }
        diag[i] = std::sqrt(s);
      }
      else {
        A[j][i] = s / diag[i];
      }
    }
  return true;
}

// Solves L y = b downwards, then L^T x = y upwards, with x holding y in between. For the factor 2,
// 1, 2 and b = (2, 5), y is (1, 2) and x is (0, 1).
void twPointToPlaneSolver::CholeskySolve(const double diag[6], const double A[6][6], const double b[6], double x[6])
{
  for (int i = 0; i < 6; ++i) {
    double s = b[i];
    for (int k = 0; k < i; ++k)
      s -= A[i][k] * x[k];
    x[i] = s / diag[i];
  }
  for (int i = 5; i >= 0; --i) {
    double s = x[i];
    for (int k = i + 1; k < 6; ++k)
      s -= A[k][i] * x[k];
    x[i] = s / diag[i];
  }
}

// x holds the angles about the x, y and z axes, then the shift.
void twPointToPlaneSolver::EulerToRotation(const double x[6], double R[3][3], double t[3])
{
  const double sa = std::sin(x[0]), ca = std::sqrt(1.0 - sa * sa);
  const double sb = std::sin(x[1]), cb = std::sqrt(1.0 - sb * sb);
  const double sg = std::sin(x[2]), cg = std::sqrt(1.0 - sg * sg);
  R[0][0] = cb * cg;
  R[0][1] = -cb * sg;
  R[0][2] = sb;
  R[1][0] = ca * sg + sa * sb * cg;
  R[1][1] = ca * cg - sa * sb * sg;
  R[1][2] = -sa * cb;
  R[2][0] = sa * sg - ca * sb * cg;
  R[2][1] = sa * cg + ca * sb * sg;
  R[2][2] = ca * cb;
  t[0] = x[3];
  t[1] = x[4];
  t[2] = x[5];
}

void twPointToPlaneSolver::RotationToQuaternion(const double M[16], double q[4])
{
  const auto at = [M](int r, int c) { return M[4 * c + r]; };
  const double tr = at(0, 0) + at(1, 1) + at(2, 2);
  // Identity has trace 3, so s = 2 and w = 1.
  if (tr >= 0.0) {
    const double s = std::sqrt(tr + at(3, 3));
    const double u = 0.5 / s;
    q[0] = s * 0.5;
    q[1] = u * (at(2, 1) - at(1, 2));
    q[2] = u * (at(0, 2) - at(2, 0));
    q[3] = u * (at(1, 0) - at(0, 1));
  }
  else {
    // Starting from the largest diagonal entry keeps s away from zero. A half turn about x,
    // diag(1, -1, -1), gives i = 0, s = 2 and q = (0, 1, 0, 0).
    int i = at(1, 1) > at(0, 0) ? 1 : 0;
    if (at(2, 2) > at(i, i))
      i = 2;
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    const double s = std::sqrt(at(i, i) - (at(k, k) + at(j, j)) + at(3, 3));
    const double u = 0.5 / s;
    double v[3];
    v[i] = s * 0.5;
    v[j] = u * (at(i, j) + at(j, i));
    v[k] = u * (at(i, k) + at(k, i));
    q[0] = u * (at(k, j) - at(j, k));
    q[1] = v[0];
    q[2] = v[1];
    q[3] = v[2];
  }
  if (at(3, 3) != 1.0) {
    const double f = 1.0 / std::sqrt(at(3, 3));
    for (int n = 0; n < 4; ++n)
      q[n] *= f;
  }
}

bool twPointToPlaneSolver::SolvePointToPlane(const std::vector<twVec3f>& moving, const std::vector<twVec3f>& partner,
                                             const std::vector<twVec3f>& normals, double out[7])
{
  const size_t n = moving.size();
  if (n == 0 || partner.size() < n || normals.size() < n) {
    std::fprintf(stderr, "Warning: Cholesky failed\n");
    return false;
  }
  // Centring keeps the lever arms short for points far from the origin, which helps the
  // conditioning of the system.
  double c[3] = {0, 0, 0};
  for (const twVec3f& p : moving) {
    c[0] += p.x;
    c[1] += p.y;
    c[2] += p.z;
  }
  for (double& v : c)
    v /= double(n);

  double A[6][6] = {};
  double b[6] = {};
  for (size_t i = 0; i < n; ++i) {
    const double d[3] = {moving[i].x - c[0], moving[i].y - c[1], moving[i].z - c[2]};
    const double nn[3] = {normals[i].x, normals[i].y, normals[i].z};
    // The row is (d x n, n): how the offset along n reacts to each angle and shift. For d = (1, 0,
    // 0) and n = (0, 0, 1) it is (0, -1, 0, 0, 0, 1).
    const double a[6] = {d[1] * nn[2] - d[2] * nn[1], d[2] * nn[0] - d[0] * nn[2], d[0] * nn[1] - d[1] * nn[0],
                         nn[0], nn[1], nn[2]};
    const double r = (double(partner[i].x) - moving[i].x) * nn[0] + (double(partner[i].y) - moving[i].y) * nn[1] +
                     (double(partner[i].z) - moving[i].z) * nn[2];
    for (int row = 0; row < 6; ++row) {
      // Filling the upper triangle is enough, as the decomposition reads no other input.
      for (int col = row; col < 6; ++col)
        A[row][col] += a[row] * a[col];
      b[row] += r * a[row];
    }
  }
  double diag[6];
  if (!CholeskyDecompose(A, diag)) {
    std::fprintf(stderr, "Warning: Cholesky failed\n");
    return false;
  }
  double x[6];
  CholeskySolve(diag, A, b, x);
  double R[3][3], t[3];
  EulerToRotation(x, R, t);
  // The rotation was solved about the centroid.
  double tc[3];
  // Turns it into a motion about the origin, c - R c + t. A quarter turn about z with c = (1, 0,
  // 0) and t = 0 gives (1, -1, 0), which leaves c fixed.
  for (int r = 0; r < 3; ++r)
    tc[r] = c[r] - (R[r][0] * c[0] + R[r][1] * c[1] + R[r][2] * c[2]) + t[r];
  double M[16] = {};
  for (int r = 0; r < 3; ++r)
    for (int col = 0; col < 3; ++col)
      M[4 * col + r] = R[r][col];
  M[12] = tc[0];
  M[13] = tc[1];
  M[14] = tc[2];
  M[15] = 1.0;
  double q[4];
  RotationToQuaternion(M, q);
  for (int k = 0; k < 4; ++k)
    out[k] = q[k];
  out[4] = tc[0];
  out[5] = tc[1];
  out[6] = tc[2];
  return true;
}
