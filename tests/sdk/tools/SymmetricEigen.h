#pragma once
// Reference eigen-decomposition for the tests: cyclic Jacobi rotations on a
// small symmetric matrix.  Slow and simple, and shares no code with the
// closed-form quartic path it is compared against.

#include <algorithm>
#include <array>
#include <cmath>

struct SymmetricEigen4 {
  std::array<double, 4> values;                 // ascending
  std::array<std::array<double, 4>, 4> vectors;  // vectors[k] belongs to values[k]
};

inline SymmetricEigen4 JacobiEigen4(const double input[4][4])
{
  double a[4][4], v[4][4];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      a[i][j] = input[i][j];
      v[i][j] = i == j ? 1.0 : 0.0;
    }
  for (int sweep = 0; sweep < 100; ++sweep) {
    double off = 0;
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j)
        off += a[i][j] * a[i][j];
    if (off < 1e-300)
      break;
    for (int p = 0; p < 4; ++p)
      for (int q = p + 1; q < 4; ++q) {
        if (a[p][q] == 0)
          continue;
        const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
        const double t = std::copysign(1.0, theta) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        const double c = 1 / std::sqrt(t * t + 1), s = t * c;
        for (int k = 0; k < 4; ++k) {  // columns p and q
          const double akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        for (int k = 0; k < 4; ++k) {  // rows p and q
          const double apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
        for (int k = 0; k < 4; ++k) {
          const double vkp = v[k][p], vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq;
          v[k][q] = s * vkp + c * vkq;
        }
      }
  }
  std::array<int, 4> order = {0, 1, 2, 3};
  std::sort(order.begin(), order.end(), [&a](int i, int j) { return a[i][i] < a[j][j]; });
  SymmetricEigen4 result;
  for (int k = 0; k < 4; ++k) {
    result.values[k] = a[order[k]][order[k]];
    for (int i = 0; i < 4; ++i)
      result.vectors[k][i] = v[i][order[k]];
  }
  return result;
}
