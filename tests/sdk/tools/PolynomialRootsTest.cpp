/*
 * Tests root finders for quadratics, cubics and quartics, and the step that turns a 4x4 matrix
 * into its characteristic quartic. Polynomials are monic: the leading 1 is implied and the other
 * coefficients go from the highest power down. Expected roots come from known factors, from sign
 * changes on a grid or from Jacobi eigenvalues. The array-filling solvers return a count, which
 * the tests check before they pair roots by rank. The last tests chain the matrix step into the
 * quartic solver to obtain eigenvalues.
 */
#include "twPolynomialRoots.h"

#include "SymmetricEigen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace {

// Copies the roots, so the solver's own order stays available to the caller. A count of 0 gives an
// empty vector.
std::vector<double> Sorted(const double* roots, int count)
{
  std::vector<double> v(roots, roots + count);
  std::sort(v.begin(), v.end());
  return v;
}

// Monic coefficients (c3, c2, c1, c0) of (x - r0)(x - r1)(x - r2)(x - r3).
void QuarticFromRoots(const double r[4], double& c3, double& c2, double& c1, double& c0)
{
  double p[5] = {1, 0, 0, 0, 0};  // p[k] multiplies x^(4 - k)
  int degree = 0;
  for (int i = 0; i < 4; ++i) {
    ++degree;
    // Multiplies by (x - r[i]) in place. Going down from the top keeps p[k - 1] at its old value
    // until it has been used. With roots 1 and 2, p goes from {1, -1} to {1, -3, 2}, that is x² -
    // 3x + 2.
    for (int k = degree; k >= 1; --k)
      p[k] -= r[i] * p[k - 1];
  }
  c3 = p[1], c2 = p[2], c1 = p[3], c0 = p[4];
}

}  // namespace

TEST(SolveQuadratic, RootsOfMonicQuadratics)
{
  struct Row {
    const char* name;
    double b, c;
    // A double root counts twice here, whereas SolveCubicAll reports a multiple root once.
    int count;
    double low, high;  // expected roots, ascending
  } rows[] = {
      {"complex pair gives no roots, both zeroed", 0, 1, 0, 0, 0},
      {"two simple roots", -3, 2, 2, 1, 2},
      {"double root", 2, 1, 2, -1, -1},
      {"both roots zero", 0, 0, 2, 0, 0},
      {"one root zero", -5, 0, 2, 0, 5},
      {"opposite roots", 0, -4, 2, -2, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    double roots[2] = {99, 99};
    EXPECT_EQ(SolveQuadratic(row.b, row.c, roots), row.count);
    // Looks at both entries whatever the count, so the 99s would show if the complex case left the
    // array unwritten.
    const std::vector<double> got = Sorted(roots, 2);
    EXPECT_DOUBLE_EQ(got[0], row.low);
    EXPECT_DOUBLE_EQ(got[1], row.high);
  }
}

TEST(SolveQuadratic, SmallRootKeepsFullPrecisionBesideAHugeOne)
{
  // x² ± 1e8 x + 1: the textbook formula loses every digit of the small root.
  for (double b : {1e8, -1e8}) {
    SCOPED_TRACE(b);
    double roots[2];
    EXPECT_EQ(SolveQuadratic(b, 1, roots), 2);
    const std::vector<double> got = Sorted(roots, 2);
    // For b = 1e8 the roots are about -1e8 and -1e-8, so the small one sorts last; for b = -1e8
    // both are positive and it sorts first.
    const double small = b > 0 ? got[1] : got[0];
    const double large = b > 0 ? got[0] : got[1];
    // Relative to a root of 1e-8 this allows an error of 1e-14. Using -1/b as the exact root is
    // itself off by about 1e-24, well inside the limit.
    EXPECT_NEAR(small, -1 / b, 1e-22);
    EXPECT_NEAR(large, -b, 1e-7);
  }
}

TEST(SolveCubic, AllRealRootsOfFactorisedCubics)
{
  struct Row {
    const char* name;
    double a2, a1, a0;
    std::vector<double> roots;  // ascending, a multiple root once
  } rows[] = {
      {"three simple roots", -6, 11, -6, {1, 2, 3}},
      {"three negative roots", 6, 11, 6, {-3, -2, -1}},
      {"double root and a simple one", 0, -3, 2, {-2, 1}},
      {"triple root", -6, 12, -8, {2}},
      {"one real root and a complex pair", -1, 1, -1, {1}},
      {"x cubed", 0, 0, 0, {0}},
      {"clustered large roots", -3003, 3006002, -1000.0 * 1001.0 * 1002.0, {1000, 1001, 1002}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    double roots[3] = {99, 99, 99};
    const int count = SolveCubicAll(row.a2, row.a1, row.a0, roots);
    EXPECT_EQ(count, static_cast<int>(row.roots.size()));
    if (count != static_cast<int>(row.roots.size()))
      continue;
    // The tolerance is relative for large roots, 1e-3 near 1000. In the clustered row a0 is about
    // -1e9, where neighbouring doubles lie 1.2e-7 apart, so the roots cannot be held to full
    // precision.
    for (int i = 0; i < count; ++i)
      EXPECT_NEAR(roots[i], row.roots[i], 1e-6 * std::max(1.0, std::fabs(row.roots[i])));
    EXPECT_TRUE(std::is_sorted(roots, roots + count));
  }
}

TEST(SolveCubic, SingleRootIsTheLargestForNegativeA2AndTheSmallestOtherwise)
{
  // The mean of the roots is -a2 / 3, here 2, and the root returned is the one at the far end on
  // the side of that mean's sign. With a2 = 0 the choice falls to the smallest.
  EXPECT_NEAR(SolveCubic(-6, 11, -6), 3, 1e-12);   // (x-1)(x-2)(x-3)
  EXPECT_NEAR(SolveCubic(6, 11, 6), -3, 1e-12);    // (x+1)(x+2)(x+3)
  EXPECT_NEAR(SolveCubic(-1, 1, -1), 1, 1e-12);    // (x-1)(x²+1)
  EXPECT_NEAR(SolveCubic(0, -1, 0), -1, 1e-12);    // (x+1) x (x-1), a2 = 0
}

TEST(SolveCubic, OverflowingCoefficientsStillGiveAFiniteRoot)
{
  // Squaring a2 would give 1e400, beyond the range of double, so a direct evaluation would end in
  // infinity or NaN. The roots are 0, twice, and 1e200, and a negative a2 selects the largest.
  const double root = SolveCubic(-1e200, 0, 0);  // x²(x - 1e200)
  EXPECT_TRUE(std::isfinite(root));
  EXPECT_DOUBLE_EQ(root, 1e200);
}

TEST(SolveQuartic, FactorisedQuartics)
{
  struct Row {
    const char* name;
    double c3, c2, c1, c0;
    std::vector<double> roots;  // ascending, with multiplicity
  } rows[] = {
      {"four simple roots", -10, 35, -50, 24, {1, 2, 3, 4}},
      {"symmetric roots", 0, -5, 0, 4, {-2, -1, 1, 2}},
      {"two double roots", -6, 13, -12, 4, {1, 1, 2, 2}},
      {"double root between simple ones", -3, -3, 11, -6, {-2, 1, 1, 3}},
      {"two real roots and a complex pair", -7, 11, -7, 10, {2, 5}},
      {"two complex pairs", 0, 5, 0, 4, {}},
      {"x to the fourth", 0, 0, 0, 0, {0, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    double roots[4] = {99, 99, 99, 99};
    const int count = SolveQuartic(row.c3, row.c2, row.c1, row.c0, roots);
    EXPECT_EQ(count, static_cast<int>(row.roots.size()));
    // Stops before the loop below could index past the expected roots.
    if (count != static_cast<int>(row.roots.size()))
      continue;
    // A double root moves by about the square root of a coefficient error, so 1e-16 becomes 1e-8;
    // this is why the tolerance is far looser than double precision.
    const std::vector<double> got = Sorted(roots, count);
    for (int i = 0; i < count; ++i)
      EXPECT_NEAR(got[i], row.roots[i], 1e-5);
  }
}

TEST(SolveQuartic, TripleRootSplitByRoundingStillGivesTheSimpleRoot)
{
  // (x - 1)(x + 1/3)³: the rounded coefficients may turn the triple root
  // into one real root and a complex pair.  Whatever is reported must lie
  // on a true root, and the simple root must be there.
  double roots[4];
  const int count = SolveQuartic(0, -2.0 / 3, -8.0 / 27, -1.0 / 27, roots);
  // Non-real roots of a real polynomial come in pairs, so next to the simple root at least one
  // real root must remain from the split triple.
  ASSERT_GE(count, 2);
  bool found_simple = false;
  for (int i = 0; i < count; ++i) {
    const bool near_simple = std::fabs(roots[i] - 1) < 1e-9;
    found_simple = found_simple || near_simple;
    // A triple root moves by roughly the cube root of the rounding error, about 5e-6 for 1e-16,
    // hence 1e-4 there against 1e-9 for the simple root.
    EXPECT_TRUE(near_simple || std::fabs(roots[i] + 1.0 / 3) < 1e-4) << roots[i];
  }
  EXPECT_TRUE(found_simple);
}

TEST(SolveQuartic, RandomRealRootsAreRecovered)
{
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<double> pick(-10, 10);
  for (int trial = 0; trial < 500; ++trial) {
    double r[4];
    for (double& x : r)
      x = pick(rng);
    double c3, c2, c1, c0;
    QuarticFromRoots(r, c3, c2, c1, c0);
    std::sort(r, r + 4);
    SCOPED_TRACE(testing::Message() << "roots " << r[0] << " " << r[1] << " " << r[2] << " " << r[3]);
    double roots[4];
    const int count = SolveQuartic(c3, c2, c1, c0, roots);
    EXPECT_EQ(count, 4);
    if (count != 4)
      continue;
    const std::vector<double> got = Sorted(roots, 4);
    // A root's condition depends on its distance from the others.
    for (int i = 0; i < 4; ++i) {
      double gap = 1e300;
      for (int j = 0; j < 4; ++j)
        if (j != i)
          gap = std::min(gap, std::fabs(r[i] - r[j]));
      // The allowance is 1e-6 divided by the gap to the nearest root: about 1e-6 for a gap of 1
      // and 1e-4 for 0.01. Gaps below 1e-3 are treated as 1e-3, which caps it near 1e-3.
      EXPECT_NEAR(got[i], r[i], 1e-9 * 1000 / std::max(gap, 1e-3) + 1e-9) << "root " << i;
    }
  }
}

TEST(SolveQuartic, RootsMatchSignChangesOnAFineGrid)
{
  // Random coefficients: whatever real roots there are must show up as sign
  // changes of the polynomial, and every sign change must hold one root.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> pick(-20, 20);
  for (int trial = 0; trial < 300; ++trial) {
    const double a = pick(rng), b = pick(rng), c = pick(rng), d = pick(rng);
    SCOPED_TRACE(testing::Message() << "x^4 + " << a << " x^3 + " << b << " x^2 + " << c << " x + " << d);
    auto f = [&](double x) { return (((x + a) * x + b) * x + c) * x + d; };
    // Cauchy's bound: no root has a magnitude above 1 plus the largest coefficient magnitude. With
    // coefficients up to 20 the grid spans at most -21 to 21, in steps of about 2.1e-4.
    const double bound = 1 + std::max({std::fabs(a), std::fabs(b), std::fabs(c), std::fabs(d)});
    std::vector<std::pair<double, double>> brackets;
    const int steps = 200000;
    double x0 = -bound, f0 = f(x0);
    for (int i = 1; i <= steps; ++i) {
      const double x1 = -bound + 2 * bound * i / steps;
      const double f1 = f(x1);
      // Zero counts as non-negative, so a crossing that hits a grid point exactly is bracketed
      // once, not twice. Two roots inside one step cancel and leave no bracket, so the step has to
      // stay small.
      if ((f0 < 0) != (f1 < 0))
        brackets.push_back({x0, x1});
      x0 = x1, f0 = f1;
    }
    double roots[4];
    const int count = SolveQuartic(a, b, c, d, roots);
    const std::vector<double> got = Sorted(roots, count);
    EXPECT_EQ(count, static_cast<int>(brackets.size()));
    if (count != static_cast<int>(brackets.size()))
      continue;
    // Brackets were collected from left to right and the roots are sorted, so equal indices belong
    // together.
    for (int i = 0; i < count; ++i) {
      EXPECT_GE(got[i], brackets[i].first - 1e-9);
      EXPECT_LE(got[i], brackets[i].second + 1e-9);
    }
  }
}

TEST(CharacteristicPolynomial4, DiagonalMatrixGivesItsFactorisedPolynomial)
{
  const double n[4][4] = {{1, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 3, 0}, {0, 0, 0, 4}};
  double c3, c2, c1, c0;
  CharacteristicPolynomial4(n, c3, c2, c1, c0);
  // The coefficients are the signed symmetric sums of 1, 2, 3 and 4: minus the trace, 2 + 3 + 4 +
  // 6 + 8 + 12 = 35, -(6 + 8 + 12 + 24) = -50, and the determinant 24.
  EXPECT_DOUBLE_EQ(c3, -10);
  EXPECT_DOUBLE_EQ(c2, 35);
  EXPECT_DOUBLE_EQ(c1, -50);
  EXPECT_DOUBLE_EQ(c0, 24);
}

TEST(CharacteristicPolynomial4, EigenvaluesOfRandomSymmetricMatricesMatchJacobi)
{
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> pick(-5, 5);
  for (int trial = 0; trial < 500; ++trial) {
    double n[4][4];
    for (int i = 0; i < 4; ++i)
      for (int j = i; j < 4; ++j)
        n[i][j] = n[j][i] = pick(rng);
    SCOPED_TRACE(testing::Message() << "trial " << trial);
    const SymmetricEigen4 reference = JacobiEigen4(n);

    double c3, c2, c1, c0;
    CharacteristicPolynomial4(n, c3, c2, c1, c0);
    double roots[4];
    const int count = SolveQuartic(c3, c2, c1, c0, roots);
    // The matrix is filled symmetrically, so all four eigenvalues are real and a lower count is an
    // error.
    EXPECT_EQ(count, 4);
    if (count != 4)
      continue;
    const std::vector<double> got = Sorted(roots, 4);
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(got[i], reference.values[i], 1e-6) << "eigenvalue " << i;
  }
}

TEST(CharacteristicPolynomial4, RepeatedEigenvaluesStillGiveTheLargest)
{
  // Horn's matrix of a symmetric marker layout has a triple eigenvalue.
  struct Row {
    const char* name;
    double n[4][4];
    // In the second row each block {{2, 1}, {1, 2}} has eigenvalues 1 and 3, so both occur twice
    // and 3 is expected.
    double largest;
  } rows[] = {
      {"triple eigenvalue below the largest",
       {{1, 0, 0, 0}, {0, -1.0 / 3, 0, 0}, {0, 0, -1.0 / 3, 0}, {0, 0, 0, -1.0 / 3}},
       1},
      {"two double eigenvalues", {{2, 1, 0, 0}, {1, 2, 0, 0}, {0, 0, 2, 1}, {0, 0, 1, 2}}, 3},
      {"scaled identity", {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 2}}, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    double c3, c2, c1, c0;
    CharacteristicPolynomial4(row.n, c3, c2, c1, c0);
    double roots[4];
    const int count = SolveQuartic(c3, c2, c1, c0, roots);
    // With no roots max_element would return the end of an empty range, and the dereference below
    // would read an unset value.
    if (count == 0) {
      ADD_FAILURE() << "no real root";
      continue;
    }
    // Rounding can split a repeated eigenvalue into complex pairs and lower the count, so the
    // largest root is checked and the count is not.
    EXPECT_NEAR(*std::max_element(roots, roots + count), row.largest, 1e-6);
  }
}
