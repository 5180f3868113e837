// The simplifier's small helpers: vectors, planes, triangles, normal
// packing, 3x3 matrices, error quadrics and the message channel.

#include "twErrorQuadric.h"
#include "twMatrix3.h"
#include "twQuadricGeometry.h"
#include "twSimplifierMessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace QuadricHelpersTest {

// Checks the geometry, matrix, quadric and message helpers against answers small enough to work
// out by hand, with degenerate inputs beside ordinary ones. The numeric tests keep their data
// local, and the first two walk tables of named cases. The message test instead swaps the
// installed handler for one that appends to a namespace-level list, reads that list back, and has
// to put the old handler in place again.
struct UnitizeCase {
  const char* name;
  float v[3];
  float length;
  float unit[3];
};

TEST(QuadricGeometry, UnitizeAnswersTheLengthAndLeavesZeroAndUnitVectorsAlone) {
  const UnitizeCase cases[] = {
      {"zero", {0, 0, 0}, 0.0f, {0, 0, 0}},
      {"unit", {1, 0, 0}, 1.0f, {1, 0, 0}},
      {"three-four-five", {3, 4, 0}, 5.0f, {0.6f, 0.8f, 0}},
  };
  for (const auto& c : cases) {
    // Unitize scales its argument in place, so each case works on a copy and the const table stays
    // intact.
    float v[3] = {c.v[0], c.v[1], c.v[2]};
    EXPECT_FLOAT_EQ(twQuadricGeometry::Unitize(v, 3), c.length) << c.name;
    for (int k = 0; k < 3; ++k)
      EXPECT_FLOAT_EQ(v[k], c.unit[k]) << c.name;
    double d[3] = {c.v[0], c.v[1], c.v[2]};
    EXPECT_DOUBLE_EQ(twQuadricGeometry::Unitize(d), c.length) << c.name;
    // The zero vector is the case at stake: dividing it by its own length would be 0/0.
    EXPECT_FALSE(std::isnan(d[0])) << c.name;
  }
}

// Components scale by 32767 and round to nearest: 0.25 gives 8191.75, hence 8192, where truncation
// would give 8191.
TEST(QuadricGeometry, PackedNormalsRoundAndClampOnBothSides) {
  struct Case {
    const char* name;
    float n[3];
    int16_t packed[3];
  } const cases[] = {
      {"over one, minus one, quarter", {1.5f, -1.0f, 0.25f}, {32767, -32767, 8192}},
      // Below -1 would wrap round a 16-bit field without the lower clamp.
      {"below minus one", {-1.5f, -1.0001f, 0.0f}, {-32767, -32767, 0}},
  };
  for (const auto& c : cases) {
    int16_t out[3];
    twQuadricGeometry::PackNormal(c.n, out);
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(out[k], c.packed[k]) << c.name << " component " << k;
  }
}

TEST(QuadricGeometry, PlanesAndCompactness) {
  const double p0[3] = {0, 0, 2};
  const double p1[3] = {2, 0, 2};
  const double p2[3] = {0, 3, 2};
  double plane[4];
  // The edges from p0 are (2,0,0) and (0,3,0), whose cross product is (0,0,6). Plane scales that
  // to unit length, RawPlane keeps it, so the offsets are -2 and -12. Swapping two corners would
  // flip the signs.
  twQuadricGeometry::Plane(p0, p1, p2, plane);
  EXPECT_DOUBLE_EQ(plane[2], 1.0);
  EXPECT_DOUBLE_EQ(plane[3], -2.0);
  twQuadricGeometry::RawPlane(p0, p1, p2, plane);
  EXPECT_DOUBLE_EQ(plane[2], 6.0);
  EXPECT_DOUBLE_EQ(plane[3], -12.0);

  const double e0[3] = {0, 0, 0};
  const double e1[3] = {1, 0, 0};
  const double e2[3] = {0.5, std::sqrt(3.0) / 2, 0};
  EXPECT_NEAR(twQuadricGeometry::Compactness(e0, e1, e2), 1.0, 1e-12);
  const double line[3] = {2, 0, 0};
  EXPECT_EQ(twQuadricGeometry::Compactness(e0, e1, line), 0.0);
  // All three corners on one point: degenerate, not NaN.
  EXPECT_EQ(twQuadricGeometry::Compactness(e0, e0, e0), 0.0);
}

TEST(Matrix3, InvertsAndRefusesSingularMatrices) {
  const twMatrix3 m(2, 0, 1, 1, 3, 0, 0, 1, 4);
  twMatrix3 inverse;
  const double det = m.Invert(inverse);
  EXPECT_DOUBLE_EQ(det, m.Determinant());
  // Expanding along the first row: 2*(3*4 - 0*1) + 1*(1*1 - 3*0) = 25.
  EXPECT_DOUBLE_EQ(det, 25.0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double sum = 0;
      for (int k = 0; k < 3; ++k)
        sum += m(i, k) * inverse(k, j);
      EXPECT_NEAR(sum, twMatrix3::kIdentity(i, j), 1e-12);
    }

  // Filled with ones so that a write by a refused inversion would show up in the loop below.
  twMatrix3 untouched = twMatrix3::kOnes;
  EXPECT_EQ(twMatrix3::kOnes.Invert(untouched), 0.0);
  EXPECT_EQ(twMatrix3(1, 2, 3, 2, 4, 6, 0, 1, 1).Invert(untouched), 0.0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(untouched(i, j), 1.0);
  EXPECT_EQ(twMatrix3::kZero.Determinant(), 0.0);
  // These two pin the constructor's row-by-row argument order: the third argument, 1, is m(0, 2)
  // and moves to (2, 0).
  EXPECT_EQ(m.Transpose()(0, 2), 0.0);
  EXPECT_EQ(m.Transpose()(2, 0), 1.0);
}

TEST(ErrorQuadric, MeasuresSquaredDistancesAndFindsTheCorner) {
  // Three coordinate planes through (1, 2, 3): the least error is there.
  twErrorQuadric q(1, 0, 0, -1, 1.0);
  q += twErrorQuadric(0, 1, 0, -2, 2.0);
  q += twErrorQuadric(0, 0, 1, -3, 0.5);
  EXPECT_DOUBLE_EQ(q.Weight(), 3.5);
  // Only the first plane is missed, by 1, and its weight is 1.
  EXPECT_DOUBLE_EQ(q.Evaluate(2, 2, 3), 1.0);
  EXPECT_DOUBLE_EQ(q.Evaluate(1, 4, 6), 13.0);
  double best[3];
  // Has to be fatal: best holds no values until Optimize succeeds.
  ASSERT_TRUE(q.Optimize(best));
  EXPECT_NEAR(best[0], 1, 1e-12);
  EXPECT_NEAR(best[1], 2, 1e-12);
  EXPECT_NEAR(best[2], 3, 1e-12);

  // Scaling multiplies the error, here from 1 to 4, but leaves the accumulated weight at 3.5.
  q *= 4.0;
  EXPECT_DOUBLE_EQ(q.Weight(), 3.5);
  EXPECT_DOUBLE_EQ(q.Evaluate(2, 2, 3), 4.0);

  // One plane alone has a whole plane of minima: no single point.
  EXPECT_FALSE(twErrorQuadric(0, 0, 1, 0, 1.0).Optimize(best));
}

// Text and source are copied into strings, so a record doesn't depend on how long the caller's
// pointers stay valid.
struct Heard {
  int level;
  std::string text;
  const void* extra;
  std::string source;
  int line;
};
// Lives outside the test because Listen is installed as a plain function pointer and can't capture
// anything.
std::vector<Heard> heard;

// Answers false so that the test can tell this handler's answer, passed on by Signal, from the
// true given for a message that is filtered out.
bool Listen(int level, const char* text, const void* extra, const char* source, int line) {
  heard.push_back({level, text, extra, source, line});
  return false;
}

TEST(SimplifierMessages, LevelsUpToTheThresholdReachTheHandler) {
  EXPECT_EQ(twSimplifierMessages::Threshold(), 4);
  const char* const names[] = {"FATAL ERROR", "ASSERT", "ERROR", "WARNING", "NOTE", "DEBUG", "TRACE"};
  for (int level = 0; level < 7; ++level)
    EXPECT_STREQ(twSimplifierMessages::LevelName(level), names[level]);
  EXPECT_EQ(twSimplifierMessages::LevelName(7), nullptr);

  // The handler installed at load is silent and content.
  EXPECT_TRUE(twSimplifierMessages::Signal(1, "quiet", nullptr, "here", 1));

  // Drops records from an earlier run of this test in the same process, which would upset the
  // count of one.
  heard.clear();
  const auto previous = twSimplifierMessages::SetHandler(&Listen);
  EXPECT_FALSE(twSimplifierMessages::Signal(4, "note", nullptr, "a.cpp", 7));
  EXPECT_TRUE(twSimplifierMessages::Signal(5, "debug", nullptr, "a.cpp", 8));
  // Restored before the ASSERT below, which returns from the test on failure and would otherwise
  // leave Listen installed for later tests.
  twSimplifierMessages::SetHandler(previous);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].level, 4);
  EXPECT_EQ(heard[0].text, "note");
  EXPECT_EQ(heard[0].source, "a.cpp");
  EXPECT_EQ(heard[0].line, 7);
}

} // namespace QuadricHelpersTest
