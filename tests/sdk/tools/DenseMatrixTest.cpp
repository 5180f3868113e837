/*
 * Checks a dense matrix type and the solving of linear systems by LU factors with row exchanges.
 * LU_factor works in place, replacing the matrix by its factors and filling the pivots, and
 * LU_solve then needs both to turn a right-hand side into the solution. A status of 0 means the
 * factors can be used and 1 that the matrix is singular, so the status has to be looked at before
 * solving.
 */
#include "twDenseMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

twDenseMatrix FromRows(const std::vector<std::vector<double>>& rows)
{
  // The width is taken from the first row, so there must be at least one row and none may be
  // shorter than the first.
  twDenseMatrix m(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
  for (int r = 0; r < m.Rows(); ++r)
    for (int c = 0; c < m.Cols(); ++c)
      m(r, c) = rows[r][c];
  return m;
}

}  // namespace

TEST(DenseMatrix, IsFilledWithTheGivenValue)
{
  const twDenseMatrix m(2, 3, 1.5);
  EXPECT_EQ(m.Rows(), 2);
  EXPECT_EQ(m.Cols(), 3);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(m(r, c), 1.5);
}

TEST(LU_factor, IdentityNeedsNoExchangesAndStaysAsItIs)
{
  // No fill value is given; the zeros expected off the diagonal below rely on the default being 0.
  twDenseMatrix m(4, 4);
  for (int i = 0; i < 4; ++i)
    m(i, i) = 1;
  std::vector<int> pivots;
  ASSERT_EQ(LU_factor(m, pivots), 0);
  // pivots[i] is the row exchanged with row i at step i, so an entry equal to its own index means
  // no exchange.
  EXPECT_EQ(pivots, (std::vector<int>{0, 1, 2, 3}));
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(m(r, c), r == c ? 1.0 : 0.0);
}

TEST(LU_factor, ReportsSingularMatrices)
{
  // Each matrix runs out of nonzero pivots at a different point. With two equal rows, the first
  // step turns the second row into zeros, and column 1 then has nothing left to pivot on. The
  // entries are small integers, so these zeros come out exactly.
  struct Row {
    const char* name;
    std::vector<std::vector<double>> m;
  } rows[] = {
      {"zero first column", {{0, 1, 2}, {0, 3, 4}, {0, 5, 6}}},
      {"zero third column", {{1, 2, 0, 4}, {2, 1, 0, 3}, {5, 7, 0, 1}, {4, 4, 0, 4}}},
      {"zero matrix", {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
      {"two equal rows", {{1, 2, 3}, {1, 2, 3}, {0, 0, 5}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    twDenseMatrix m = FromRows(row.m);
    std::vector<int> pivots;
    EXPECT_EQ(LU_factor(m, pivots), 1);
  }
}

TEST(LU_factor, EmptyMatrixSucceeds)
{
  twDenseMatrix m;
  std::vector<int> pivots;
  EXPECT_EQ(LU_factor(m, pivots), 0);
  EXPECT_TRUE(pivots.empty());
}

TEST(LU_factor, PivotsOnTheLargestEntryOfEachColumn)
{
  // The choice goes by magnitude, since -4 wins over 2. Eliminating with it turns the 8 in row 2
  // into 8 + 0.5 * 1 = 8.5 and the 2 in row 0 into 2.25, so step 1 exchanges again.
  twDenseMatrix m = FromRows({{1, 2, 3}, {-4, 1, 0}, {2, 8, 1}});
  std::vector<int> pivots;
  ASSERT_EQ(LU_factor(m, pivots), 0);
  // Column 0: -4 in row 1.  Column 1 after elimination: 8.5 in row 2.
  EXPECT_EQ(pivots[0], 1);
  EXPECT_EQ(pivots[1], 2);
  // The last step has only its own row to choose from. The value 2 appears twice because pivots
  // records successive exchanges, not a permutation.
  EXPECT_EQ(pivots[2], 2);
  EXPECT_DOUBLE_EQ(m(0, 0), -4);
  // The multipliers below the diagonal stay within 1 in magnitude.
  for (int r = 1; r < 3; ++r)
    for (int c = 0; c < r; ++c)
      EXPECT_LE(std::abs(m(r, c)), 1.0);
}

TEST(LU_solve, SolvesSystemsThatNeedRowExchanges)
{
  // In the ill-scaled system, pivoting on 1e-12 would give a multiplier of 1e12 and drown the
  // other entries in rounding; exchanging the rows makes it 1e-12.
  struct Row {
    const char* name;
    std::vector<std::vector<double>> a;
    std::vector<double> x;  // the solution the right-hand side is built from
  } rows[] = {
      {"zero in the first pivot position", {{0, 2, 1}, {1, 1, 1}, {2, 1, 0}}, {1, -2, 3}},
      {"permutation matrix", {{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}, {0, 1, 0, 0}}, {4, 3, 2, 1}},
      {"general 4x4",
       {{2, -1, 0, 3}, {4, 1, -2, 0}, {-1, 5, 3, 1}, {0.5, 0, 7, -2}},
       {0.25, -1.5, 2, 10}},
      {"ill-scaled rows", {{1e-12, 1}, {1, 1}}, {1, 2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    twDenseMatrix m = FromRows(row.a);
    const int n = m.Rows();
    // The right-hand side is built from the row's own copy of the matrix, as m is overwritten by
    // its factors.
    std::vector<double> b(n, 0.0);
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c)
        b[r] += row.a[r][c] * row.x[c];
    std::vector<int> pivots;
    const int status = LU_factor(m, pivots);
    EXPECT_EQ(status, 0);
    // Skips solving without usable factors but lets the remaining rows run, which a fatal
    // assertion would prevent.
    if (status != 0)
      continue;
    // Overwrites b with the solution, so the comparison below reads b as x.
    LU_solve(m, pivots, b);
    // The tolerance grows with the expected value: 1.25e-12 for 0.25 and 1.1e-11 for 10.
    for (int i = 0; i < n; ++i)
      EXPECT_NEAR(b[i], row.x[i], 1e-12 * (1 + std::abs(row.x[i]))) << "component " << i;
  }
}
