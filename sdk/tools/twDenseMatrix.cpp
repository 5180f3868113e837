/*
 * Solves square linear systems in two stages: LU_factor overwrites the matrix with its triangles
 * and records the row exchanges, then LU_solve replays them on the right-hand side and substitutes
 * forward and back. A successful factorisation can be reused for further right-hand sides.
 */
#include "twDenseMatrix.h"

#include <algorithm>
#include <cmath>
#include <utility>

int LU_factor(twDenseMatrix& m, std::vector<int>& pivots)
{
  const int rows = m.Rows(), cols = m.Cols();
  pivots.assign(static_cast<size_t>(rows), 0);
  const int steps = std::min(rows, cols);
  for (int j = 0; j < steps; ++j) {
    int p = j;
    for (int i = j + 1; i < rows; ++i)
      if (std::fabs(m(i, j)) > std::fabs(m(p, j)))
        p = i;
    pivots[j] = p;
    if (m(p, j) == 0.0)
      return 1;
    // Whole rows move, earlier multipliers included, so LU_solve can apply every exchange before
    // it starts substituting.
    if (p != j)
      for (int k = 0; k < cols; ++k)
        std::swap(m(j, k), m(p, k));
    const double pivot = m(j, j);
    for (int i = j + 1; i < rows; ++i)
      m(i, j) /= pivot;
    for (int i = j + 1; i < rows; ++i) {
      const double f = m(i, j);
      for (int k = j + 1; k < cols; ++k)
        m(i, k) -= f * m(j, k);
    }
  }
  return 0;
}

void LU_solve(const twDenseMatrix& m, const std::vector<int>& pivots, std::vector<double>& b)
{
  const int n = m.Rows();
  for (int i = 0; i < n; ++i)
    if (pivots[i] != i)
      std::swap(b[i], b[pivots[i]]);
  // Nothing is divided here, since the lower triangle's diagonal is an implied 1.
  for (int i = 1; i < n; ++i) {
    double sum = b[i];
    for (int k = 0; k < i; ++k)
      sum -= m(i, k) * b[k];
    b[i] = sum;
  }
  for (int i = n - 1; i >= 0; --i) {
    double sum = b[i];
    for (int k = i + 1; k < n; ++k)
      sum -= m(i, k) * b[k];
    b[i] = sum / m(i, i);
  }
}
