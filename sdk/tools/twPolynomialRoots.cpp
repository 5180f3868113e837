#include "twPolynomialRoots.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kOverflow = 1.3407807929942597e154;  // 2^512: squaring would overflow

double QuarticValue(double a, double b, double c, double d, double x)
{
  return (((x + a) * x + b) * x + c) * x + d;
}

double QuarticSlope(double a, double b, double c, double x)
{
  return ((4 * x + 3 * a) * x + 2 * b) * x + c;
}

// Newton steps that are kept only while they reduce the residual, so a
// polished root is never worse than the closed form.
double Polish(double a, double b, double c, double d, double x)
{
  double fx = QuarticValue(a, b, c, d, x);
  for (int i = 0; i < 4 && fx != 0; ++i) {
    const double slope = QuarticSlope(a, b, c, x);
    if (slope == 0)
      break;
    const double next = x - fx / slope;
    const double fn = QuarticValue(a, b, c, d, next);
    if (!(std::fabs(fn) < std::fabs(fx)))
      break;
    x = next;
    fx = fn;
  }
  return x;
}

}  // namespace

int SolveQuadratic(double b, double c, double roots[2])
{
  const double disc = b * b - 4 * c;
  if (disc < 0) {
    roots[0] = roots[1] = 0;
    return 0;
  }
  const double root = std::sqrt(disc);
  const double q = b > 0 ? (-b - root) / 2 : (root - b) / 2;
  roots[0] = q;
  roots[1] = q != 0 ? c / q : -b;
  return 2;
}

int SolveCubicAll(double a2, double a1, double a0, double roots[3])
{
  if (std::fabs(a2) > kOverflow || std::fabs(a1) > kOverflow || std::fabs(a0) > kOverflow) {
    // Far too large to cube: the dominant term decides the one root we give.
    const double lead = std::max({std::fabs(a2), std::sqrt(std::fabs(a1)), std::cbrt(std::fabs(a0))});
    roots[0] = lead == std::fabs(a2) ? -a2 : (lead == std::cbrt(std::fabs(a0)) ? std::cbrt(-a0) : 0.0);
    return 1;
  }
  const double s = a2 / 3;
  const double p = a1 / 3 - s * s;               // depressed cubic y³ + 3p y + r
  const double r = a0 + s * (2 * s * s - a1);
  const double disc = r * r + 4 * p * p * p;
  if (disc >= 0) {
    // One real root (or a multiple one): Cardano, the cube root taken of the
    // larger term so that nothing cancels.
    const double big = std::cbrt(-(r + std::copysign(std::sqrt(disc), r)) / 2);
    const double y = big != 0 ? big - p / big : 0.0;
    roots[0] = y - s;
    // At (or within rounding of) a zero discriminant the other two roots
    // merge into -big: report that double root too, or a quartic whose
    // resolvent has it would lose its real factorisation.
    const double x = -big - s;
    const double fx = ((x + a2) * x + a1) * x + a0;
    const double size = std::fabs(x * x * x) + std::fabs(a2 * x * x) + std::fabs(a1 * x) + std::fabs(a0);
    if (big != 0 && std::fabs(fx) <= 1e-10 * size) {
      roots[1] = x;
      std::sort(roots, roots + 2);
      return 2;
    }
    return 1;
  }
  const double m = std::sqrt(-p);
  const double cos_theta = std::clamp(-r / (2 * m * m * m), -1.0, 1.0);
  const double theta = std::acos(cos_theta);
  const double two_pi_3 = 2 * std::numbers::pi / 3;
  roots[0] = 2 * m * std::cos(theta / 3 + two_pi_3) - s;
  roots[1] = 2 * m * std::cos(theta / 3 + 2 * two_pi_3) - s;
  roots[2] = 2 * m * std::cos(theta / 3) - s;
  std::sort(roots, roots + 3);
  return 3;
}

double SolveCubic(double a2, double a1, double a0)
{
  double roots[3];
  const int count = SolveCubicAll(a2, a1, a0, roots);
  if (count == 1)
    return roots[0];
  return a2 < 0 ? roots[2] : roots[0];
}

int SolveQuartic(double a, double b, double c, double d, double roots[4])
{
  // Resolvent cubic in m; the smallest real m makes h = a²/4 - b - m largest,
  // which is what the real factorisation into two quadratics needs.
  double cubic[3];
  SolveCubicAll(b, a * c - 4 * d, d * (a * a - 4 * b) + c * c, cubic);
  const double m = cubic[0];

  double h = a * a / 4 - b - m;
  double o = m * m / 4 - d;
  // A double root leaves h or o at zero up to rounding: treat that as zero.
  if (h < 0 && h > -1e-12 * std::max({1.0, a * a, std::fabs(b), std::fabs(m)}))
    h = 0;
  if (o < 0 && o > -1e-12 * std::max({1.0, m * m, std::fabs(d)}))
    o = 0;
  if (h < 0 || o < 0)
    return 0;

  const double t = -(a * m / 4 + c / 2);  // w u must equal t
  double w, u;
  if (h >= o) {
    w = std::sqrt(h);
    u = w != 0 ? t / w : 0.0;
  } else {
    u = std::copysign(std::sqrt(o), t);
    w = u != 0 ? t / u : 0.0;
  }

  double q1[2], q2[2];
  const int n1 = SolveQuadratic(a / 2 + w, u - m / 2, q1);
  const int n2 = SolveQuadratic(a / 2 - w, -m / 2 - u, q2);
  int count = 0;
  for (int i = 0; i < n1; ++i)
    roots[count++] = Polish(a, b, c, d, q1[i]);
  for (int i = 0; i < n2; ++i)
    roots[count++] = Polish(a, b, c, d, q2[i]);
  return count;
}

void CharacteristicPolynomial4(const double n[4][4], double& c3, double& c2, double& c1, double& c0)
{
  auto minor2 = [&n](int i, int j) { return n[i][i] * n[j][j] - n[i][j] * n[j][i]; };
  auto minor3 = [&n](int i, int j, int k) {
    return n[i][i] * (n[j][j] * n[k][k] - n[j][k] * n[k][j]) -
           n[i][j] * (n[j][i] * n[k][k] - n[j][k] * n[k][i]) +
           n[i][k] * (n[j][i] * n[k][j] - n[j][j] * n[k][i]);
  };
  c3 = -(n[0][0] + n[1][1] + n[2][2] + n[3][3]);
  c2 = minor2(0, 1) + minor2(0, 2) + minor2(0, 3) + minor2(1, 2) + minor2(1, 3) + minor2(2, 3);
  c1 = -(minor3(0, 1, 2) + minor3(0, 1, 3) + minor3(0, 2, 3) + minor3(1, 2, 3));

  // Determinant by cofactors along the first row.
  double det = 0;
  for (int col = 0; col < 4; ++col) {
    int c[3], k = 0;
    for (int j = 0; j < 4; ++j)
      if (j != col)
        c[k++] = j;
    const double sub = n[1][c[0]] * (n[2][c[1]] * n[3][c[2]] - n[2][c[2]] * n[3][c[1]]) -
                       n[1][c[1]] * (n[2][c[0]] * n[3][c[2]] - n[2][c[2]] * n[3][c[0]]) +
                       n[1][c[2]] * (n[2][c[0]] * n[3][c[1]] - n[2][c[1]] * n[3][c[0]]);
    det += (col % 2 ? -1.0 : 1.0) * n[0][col] * sub;
  }
  c0 = det;
}
