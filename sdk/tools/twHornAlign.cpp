#include "twHornAlign.h"

#include "twDenseMatrix.h"
#include "twPolynomialRoots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Horn's method: the rotation that best maps the centred set A onto the
// centred set B is the unit quaternion maximising q^T N q, where N is a
// symmetric 4x4 matrix built from the cross-covariance of the two sets; it
// is the eigenvector of N's largest eigenvalue.  That eigenvalue comes from
// the characteristic quartic in closed form, the eigenvector from inverse
// iteration with the LU factorisation of N - λI.

namespace {

// Largest real root of the characteristic polynomial.  Newton's method from
// an upper bound of the spectrum (Gershgorin) descends monotonically onto
// the largest root of a polynomial whose roots are all real, as they are
// for a symmetric matrix; it backs up the closed form when rounding makes
// the resolvent terms negative.
double LargestRootFromAbove(const double n[4][4], double c3, double c2, double c1, double c0)
{
  double bound = 0;
  for (int i = 0; i < 4; ++i) {
    double row = 0;
    for (int j = 0; j < 4; ++j)
      row += std::fabs(n[i][j]);
    bound = std::max(bound, row);
  }
  double x = bound;
  for (int i = 0; i < 200; ++i) {
    const double f = (((x + c3) * x + c2) * x + c1) * x + c0;
    const double slope = ((4 * x + 3 * c3) * x + 2 * c2) * x + c1;
    if (f <= 0 || slope <= 0)
      break;
    const double next = x - f / slope;
    if (!(next < x))
      break;
    x = next;
  }
  return x;
}

void Normalize4(std::vector<double>& v)
{
  double len = 0;
  for (double c : v)
    len += c * c;
  len = std::sqrt(len);
  for (double& c : v)
    c /= len;
}

}  // namespace

void QuaternionToRotation3d(const double q[4], double r[3][3])
{
  const double w = q[0], x = q[1], y = q[2], z = q[3];
  r[0][0] = w * w + x * x - y * y - z * z;
  r[0][1] = 2 * (x * y - w * z);
  r[0][2] = 2 * (x * z + w * y);
  r[1][0] = 2 * (x * y + w * z);
  r[1][1] = w * w - x * x + y * y - z * z;
  r[1][2] = 2 * (y * z - w * x);
  r[2][0] = 2 * (x * z - w * y);
  r[2][1] = 2 * (y * z + w * x);
  r[2][2] = w * w - x * x - y * y + z * z;
}

bool maxEigenVector(const double n[4][4], double q[4])
{
  double c3, c2, c1, c0;
  CharacteristicPolynomial4(n, c3, c2, c1, c0);
  double roots[4];
  const int count = SolveQuartic(c3, c2, c1, c0, roots);
  const double lambda =
      count > 0 ? *std::max_element(roots, roots + count) : LargestRootFromAbove(n, c3, c2, c1, c0);

  // Shift a hair above λ: N - λI is singular in exact arithmetic, and for
  // exactly representable input (a pure translation) it is singular in
  // floating point too.  The shift keeps the factorisation regular while the
  // solves still grow along λ's eigenvector by a factor of about 1e12.
  double norm = 0;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      norm = std::max(norm, std::fabs(n[i][j]));
  const double shifted = lambda + 1e-12 * std::max(std::fabs(lambda), norm);

  twDenseMatrix m(4, 4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      m(i, j) = n[i][j] - (i == j ? shifted : 0.0);
  std::vector<int> pivots;
  if (LU_factor(m, pivots) != 0) {
    std::fprintf(stderr, "maxEigenVector():\n");
    std::fprintf(stderr, "LU_factor failed! (%d)\n", m.Rows());
    std::fprintf(stderr, "return identity quaternion\n");
    q[0] = 1, q[1] = q[2] = q[3] = 0;
    return false;
  }

  // A right-hand side orthogonal to the eigenvector would not grow along
  // it: solve for every unit vector and keep the largest answer.
  std::vector<double> best;
  double best_len = -1;
  for (int i = 0; i < 4; ++i) {
    std::vector<double> x(4, 0.0);
    x[i] = 1;
    LU_solve(m, pivots, x);
    const double len = x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3];
    if (len > best_len) {
      best_len = len;
      best = x;
    }
  }
  if (!(best_len > 0) || !std::isfinite(best_len)) {
    q[0] = 1, q[1] = q[2] = q[3] = 0;
    return false;
  }
  // One more step of inverse iteration sharpens an eigenvector whose
  // eigenvalue lies close to the next one.
  Normalize4(best);
  LU_solve(m, pivots, best);
  Normalize4(best);
  for (int i = 0; i < 4; ++i)
    q[i] = best[i];
  return std::isfinite(q[0]) && std::isfinite(q[1]) && std::isfinite(q[2]) && std::isfinite(q[3]);
}

bool horn_align(std::span<const twVec3f> a, std::span<const twVec3f> b, double out[7])
{
  const size_t count = a.size();
  if (count < 3) {
    std::printf("horn_align() was given %d pairs, while at least 3 are required\n", static_cast<int>(count));
    return false;
  }
  if (b.size() < count)
    return false;

  double ca[3] = {0, 0, 0}, cb[3] = {0, 0, 0};
  for (size_t i = 0; i < count; ++i)
    for (int j = 0; j < 3; ++j) {
      ca[j] += a[i][j];
      cb[j] += b[i][j];
    }
  for (int j = 0; j < 3; ++j) {
    ca[j] /= static_cast<double>(count);
    cb[j] /= static_cast<double>(count);
  }

  // Cross-covariance from centred coordinates: the same value as
  // sum(a b)/n - ca cb, without the cancellation that ruins it for scans far
  // from the origin.
  double s[3][3] = {};
  for (size_t i = 0; i < count; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        s[j][k] += (a[i][j] - ca[j]) * (b[i][k] - cb[k]);
  for (auto& row : s)
    for (double& v : row)
      v /= static_cast<double>(count);

  const double tr = s[0][0] + s[1][1] + s[2][2];
  const double n[4][4] = {
      {tr, s[1][2] - s[2][1], s[2][0] - s[0][2], s[0][1] - s[1][0]},
      {s[1][2] - s[2][1], 2 * s[0][0] - tr, s[0][1] + s[1][0], s[2][0] + s[0][2]},
      {s[2][0] - s[0][2], s[0][1] + s[1][0], 2 * s[1][1] - tr, s[1][2] + s[2][1]},
      {s[0][1] - s[1][0], s[2][0] + s[0][2], s[1][2] + s[2][1], 2 * s[2][2] - tr},
  };

  double q[4];
  if (!maxEigenVector(n, q))
    return false;
  double r[3][3];
  QuaternionToRotation3d(q, r);
  for (int i = 0; i < 4; ++i)
    out[i] = q[i];
  for (int j = 0; j < 3; ++j)
    out[4 + j] = cb[j] - (r[j][0] * ca[0] + r[j][1] * ca[1] + r[j][2] * ca[2]);
  return true;
}
