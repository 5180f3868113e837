/*
 * Checks the mapping from parameters (s, t) to a point in a four-cornered patch, and its inverse.
 * The forward mapping is first pinned to hand-computed points; the round-trip test then relies on
 * it to produce points whose parameters are known and asks the inverse to recover them. The quads
 * are chosen by how their edges relate to each other and to the axes.
 */
#include "twBilinearQuad2f.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Corners go round the patch: c0 is (s, t) = (0, 0), c1 is (1, 0), c2 is (1, 1) and c3 is (0, 1).
// On this square a point equals its own parameters.
const twBilinearQuad2f kUnitSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Turns the corners about the origin and then shifts them. A point's (s, t) is unchanged by this,
// since a bilinear point is a weighted mean of the corners, so a round trip should give the same
// answer in any orientation.
twBilinearQuad2f Rotated(const twBilinearQuad2f& q, float angle, twVec2f shift)
{
  const float c = std::cos(angle), s = std::sin(angle);
  auto turn = [&](twVec2f p) { return twVec2f(c * p.x - s * p.y + shift.x, s * p.x + c * p.y + shift.y); };
  return {turn(q.c0), turn(q.c1), turn(q.c2), turn(q.c3)};
}

}  // namespace

TEST(BilinearQuad, PointInterpolatesTheCorners)
{
  // No two sides are parallel here, so mixed-up corners would change the results. The sampled
  // parameters 0, 0.5 and 1 give exact float weights, which allows comparison for equality.
  const twBilinearQuad2f quad = {{0, 0}, {4, 0}, {3, 2}, {1, 3}};
  EXPECT_EQ(BilinearPoint2f(quad, 0, 0), quad.c0);
  EXPECT_EQ(BilinearPoint2f(quad, 1, 0), quad.c1);
  EXPECT_EQ(BilinearPoint2f(quad, 1, 1), quad.c2);
  EXPECT_EQ(BilinearPoint2f(quad, 0, 1), quad.c3);
  // The middle of the edge c3c2 and the average of the four corners.
  EXPECT_EQ(BilinearPoint2f(quad, 0.5f, 1), twVec2f(2, 2.5f));
  EXPECT_EQ(BilinearPoint2f(quad, 0.5f, 0.5f), twVec2f(2, 1.25f));
}

TEST(BilinearQuad, InverseOnTheUnitSquare)
{
  struct Row {
    const char* name;
    twVec2f p, st;
  } rows[] = {
      {"c0", {0, 0}, {0, 0}},
      {"c1", {1, 0}, {1, 0}},
      {"c2", {1, 1}, {1, 1}},
      {"c3", {0, 1}, {0, 1}},
      {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}},
      {"off centre", {0.25f, 0.75f}, {0.25f, 0.75f}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const twVec2f st = InverseBilinear2f(kUnitSquare, row.p);
    EXPECT_NEAR(st.x, row.st.x, 1e-6f);
    EXPECT_NEAR(st.y, row.st.y, 1e-6f);
  }
}

TEST(BilinearQuad, InverseRoundTripsPointsOfTheQuad)
{
  // The product term s * t is scaled by c0 - c1 + c2 - c3, here (-2, 0). It is (0, 0.5) for the
  // general quad and zero for the parallelogram, where the mapping is linear; the nudged corner
  // leaves it tiny but not zero. Turning by 45 or 135 degrees spreads it over both axes.
  const twBilinearQuad2f trapezoid = {{0, 0}, {4, 0}, {3, 2}, {1, 2}};
  const twBilinearQuad2f general = {{0, 0}, {4, 0.5f}, {3.5f, 3}, {-0.5f, 2}};
  struct Row {
    const char* name;
    twBilinearQuad2f quad;
  } rows[] = {
      {"unit square", kUnitSquare},
      {"parallelogram", {{0, 0}, {3, 1}, {4, 3}, {1, 2}}},
      {"parallelogram with a corner nudged", {{0, 0}, {3, 1}, {4.0001f, 3}, {1, 2}}},
      {"trapezoid", trapezoid},
      {"general convex quad", general},
      {"square turned 45 degrees", Rotated(kUnitSquare, std::numbers::pi_v<float> / 4, {0, 0})},
      {"square turned 90 degrees", Rotated(kUnitSquare, std::numbers::pi_v<float> / 2, {0, 0})},
      {"general quad turned 45 degrees and moved", Rotated(general, std::numbers::pi_v<float> / 4, {10, -3})},
      {"trapezoid turned 135 degrees", Rotated(trapezoid, 3 * std::numbers::pi_v<float> / 4, {0, 0})},
      {"general quad turned by an odd angle", Rotated(general, 2.2f, {-1, 1})},
      {"kite-like quad", {{0, 0}, {2, -1}, {4, 0}, {2, 3}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    float worst = 0;
    twVec2f worst_at;
    for (int i = 0; i <= 8; ++i)
      for (int j = 0; j <= 8; ++j) {
        // Eighths are exact in float, and the 81 samples include the corners and edges, where s or
        // t is exactly 0 or 1.
        const twVec2f st(i / 8.0f, j / 8.0f);
        const twVec2f got = InverseBilinear2f(row.quad, BilinearPoint2f(row.quad, st.x, st.y));
        const float error = std::max(std::fabs(got.x - st.x), std::fabs(got.y - st.y));
        if (!(error <= worst))  // NaN counts as worst
          worst = error, worst_at = st;
      }
    EXPECT_LT(worst, 1e-4f) << "at s " << worst_at.x << " t " << worst_at.y;
  }
}
