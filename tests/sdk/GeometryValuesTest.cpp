/*
 * Pins down the values that the vector, packed normal, edge key, circle and box types must give,
 * including their answers for zero, huge, infinite and NaN input. Larger cases are tables of rows,
 * and SCOPED_TRACE puts the row's name into a failure. Results that must be reproduced bit for bit
 * are compared with EXPECT_EQ, and those that go through a root or division get a tolerance. No
 * state is shared between tests.
 */
#include "GeomTestSupport.h"

#include "twBox.h"
#include "twCircle2f.h"
#include "twEdgeKey.h"
#include "twGeomTolerance.h"
#include "twPackedNormal.h"
#include "twVec2.h"
#include "twVec3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <vector>

namespace {

// ---------------------------------------------------------------- vectors

TEST(Vec3, NormalizeFallsBackOnlyForExactZero)
{
  struct Row {
    const char* name;
    twVec3f in;
    twVec3f want;
  };
  // Squaring in float would turn 1e-30 into 0 and 3e30 into infinity, since 9e60 is far above the
  // float limit of about 3.4e38. These rows pass only if the length is worked out in a wider type
  // or after scaling. The tiny diagonal has length 5e-30, which gives -3/5 and 4/5.
  const Row rows[] = {
      {"zero gives +z", {0, 0, 0}, {0, 0, 1}},
      {"length 1e-30 is still a direction", {1e-30f, 0, 0}, {1, 0, 0}},
      {"tiny diagonal", {0, -3e-30f, 4e-30f}, {0, -0.6f, 0.8f}},
      {"huge components do not overflow", {3e30f, 4e30f, 0}, {0.6f, 0.8f, 0}},
      {"ordinary", {3, 0, -4}, {0.6f, 0, -0.8f}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    twVec3f v = row.in;
    EXPECT_TRUE(VecNear(v.Normalized(), row.want, 1e-6));
    EXPECT_EQ(v, row.in) << "Normalized() must not touch the source";
    v.Normalize();
    EXPECT_TRUE(VecNear(v, row.want, 1e-6));

    // The same inputs widened to double must take the same fallback and reach the same direction.
    const twVec3d d = twVec3d(row.in).Normalized();
    EXPECT_TRUE(VecNear(d, twVec3d(row.want), 1e-6));
  }
}

TEST(Vec2, NormalizeFallsBackToPlusYOnlyForExactZero)
{
  struct Row {
    const char* name;
    twVec2f in;
    twVec2f want;
  };
  const Row rows[] = {
      {"zero gives +y", {0, 0}, {0, 1}},
      {"length 1e-30 is still a direction", {-1e-30f, 0}, {-1, 0}},
      {"ordinary", {3, 4}, {0.6f, 0.8f}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(VecNear(row.in.Normalized(), row.want, 1e-6));
    EXPECT_TRUE(VecNear(twVec2d(row.in).Normalized(), twVec2d(row.want), 1e-6));
  }
}

TEST(Vec3, CrossProductIsRightHanded)
{
  EXPECT_EQ(twVec3f(1, 0, 0).Cross({0, 1, 0}), twVec3f(0, 0, 1));
  EXPECT_EQ(twVec3f(0, 1, 0).Cross({1, 0, 0}), twVec3f(0, 0, -1));
  // Worked out: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6 and 1*5 - 2*4 = -3. Small integers are exact in
  // double, so equality can be asked for.
  EXPECT_EQ(twVec3d(1, 2, 3).Cross({4, 5, 6}), twVec3d(-3, 6, -3));
  // Columns of a diagonal matrix; swapping two columns flips the sign.
  EXPECT_DOUBLE_EQ(Determinant3x3(twVec3d(1, 0, 0), twVec3d(0, 2, 0), twVec3d(0, 0, 3)), 6.0);
  EXPECT_DOUBLE_EQ(Determinant3x3(twVec3d(0, 2, 0), twVec3d(1, 0, 0), twVec3d(0, 0, 3)), -6.0);
  // The second column is twice the first, so the columns are dependent and the determinant
  // vanishes.
  EXPECT_DOUBLE_EQ(Determinant3x3(twVec3d(1, 2, 3), twVec3d(2, 4, 6), twVec3d(0, 0, 1)), 0.0);
}

TEST(Vec3, PerpendicularPicksTheFirstAxisFarFromTheDirection)
{
  // For the space diagonal, taking from +z its part along (1, 1, 1) leaves (-1/3, -1/3, 2/3). Its
  // length is sqrt(6)/3, so the unit result is (-1, -1, 2) / sqrt(6).
  const double r6 = 1 / std::sqrt(6.0);
  struct Row {
    const char* name;
    twVec3d in;
    twVec3d want;
  };
  const Row rows[] = {
      {"+z gives +x", {0, 0, 1}, {1, 0, 0}},
      {"-z (unnormalised) gives +x", {0, 0, -7}, {1, 0, 0}},
      {"+x gives +y", {1, 0, 0}, {0, 1, 0}},
      {"x=y diagonal uses z", {1, 1, 0}, {0, 0, 1}},
      // 1/sqrt(3) lies just above the bound, so neither x nor y qualifies.
      {"space diagonal uses z", {1, 1, 1}, {-r6, -r6, 2 * r6}},
      {"zero is treated as +z", {0, 0, 0}, {1, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const twVec3d p = row.in.Perpendicular();
    EXPECT_TRUE(VecNear(p, row.want, 1e-12));
    EXPECT_NEAR(p.Length(), 1.0, 1e-12);

    const twVec3f pf = twVec3f(row.in).Perpendicular();
    EXPECT_TRUE(VecNear(pf, twVec3f(row.want), 1e-6));
  }
}

TEST(Vec3, PerpendicularOfArbitraryDirectionsIsAUnitNormal)
{
  // The third direction lies close to the space diagonal, where the choice of axis changes. The
  // last one has squares near 1e-40, below the smallest normal float, so a length taken in plain
  // float would lose digits.
  const twVec3f dirs[] = {{0.3f, -0.5f, 0.8f}, {-2, 0.01f, 0}, {0.57f, 0.58f, -0.58f}, {1e-20f, 2e-20f, 0}};
  for (const twVec3f& d : dirs) {
    SCOPED_TRACE(::testing::PrintToString(d));
    const twVec3f p = d.Perpendicular();
    EXPECT_NEAR(p.Length(), 1.0f, 1e-6f);
    EXPECT_NEAR(p.Dot(d.Normalized()), 0.0f, 1e-6f);
  }
}

TEST(Vec3, ExactEquality)
{
  EXPECT_TRUE(twVec3f(1, 2, 3) == twVec3f(1, 2, 3));
  // nextafter gives the float directly above 3, so this fails as soon as the operator allows any
  // tolerance. The double case below differs by a few units in the last place.
  EXPECT_FALSE(twVec3f(1, 2, 3) == twVec3f(1, 2, std::nextafter(3.0f, 4.0f)));
  EXPECT_FALSE(twVec3d(0, 0, 1) == twVec3d(0, 0, 1 + 1e-15));
}

// ---------------------------------------------------------- position hash

TEST(PositionHash, WeightedSquaredRadiusTruncated)
{
  struct Row {
    const char* name;
    twVec3f p;
    int64_t want;
  };
  // Each squared component has its own weight, and the sum is cut to an integer: 0.25 * 10449.70 =
  // 2612.4 gives 2612. For 29700000 the sum is about 9.2176e18, just under INT64_MAX at about
  // 9.2234e18, so a saturation limit set too low would show in that row.
  const Row rows[] = {
      {"origin", {0, 0, 0}, 0},
      {"unit x (10449.70 truncated)", {1, 0, 0}, 10449},
      {"unit y", {0, 1, 0}, 13957},
      {"unit z", {0, 0, 1}, 7498},
      {"mixed", {1, 2, 3}, 133762},
      {"sign does not matter", {-1, -2, -3}, 133762},
      {"below one unit", {0.5f, 0, 0}, 2612},
      // Fits into 64 bits, so it is truncated like any other value.
      {"large but representable", {29700000.0f, 0, 0}, INT64_C(9217578826451985408)},
      {"huge saturates", {1e30f, 0, 0}, INT64_MAX},
      {"infinite saturates", {std::numeric_limits<float>::infinity(), 0, 0}, INT64_MAX},
      {"NaN saturates", {kNaN, 0, 0}, INT64_MAX},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Converting a float that is out of range or NaN to an integer is undefined in C++, so
    // saturation has to be decided before the cast. NaN fails every ordered comparison, and the
    // test for it must send it to the saturated side.
    EXPECT_EQ(row.p.Hash(), row.want);
  }
}

TEST(PositionHash, TwoDimensionalHashUsesXAndYWeights)
{
  EXPECT_EQ(twVec2f(0, 0).Hash(), 0);
  EXPECT_EQ(twVec2f(1, 0).Hash(), 10449);
  EXPECT_EQ(twVec2f(0, 1).Hash(), 13957);
  // 4 * 10449.70 is 41798.8, and with the y weight the sum passes 55756. Cutting each product
  // first would give 41798 + 13957 = 55755, so the cut is made once, on the sum.
  EXPECT_EQ(twVec2f(2, -1).Hash(), 55756);
  EXPECT_EQ(twVec2f(29700000.0f, 0).Hash(), INT64_C(9217578826451985408));
  EXPECT_EQ(twVec2f(-1e30f, 0).Hash(), INT64_MAX);
}

// ---------------------------------------------------------- packed normal

TEST(PackedNormal, PacksTenElevenElevenBits)
{
  struct Row {
    const char* name;
    twVec3f n;
    uint32_t want;
  };
  // x takes bits 22 to 31, y bits 11 to 21 and z bits 0 to 10. A component c becomes the integer
  // part of (c + 1) * 511.5 for x, or * 1023.5 for y and z, so 0 gives 511 and 1023.
  const Row rows[] = {
      {"all +1", {1, 1, 1}, 0xFFFFFFFFu},
      {"all -1", {-1, -1, -1}, 0u},
      {"zero is mid-range (511, 1023, 1023)", {0, 0, 0}, 0x7FDFFBFFu},
      {"+x", {1, 0, 0}, 1023u << 22 | 1023u << 11 | 1023u},
      {"+z", {0, 0, 1}, 511u << 22 | 1023u << 11 | 2047u},
      {"-y", {0, -1, 0}, 511u << 22 | 0u << 11 | 1023u},
      {"out of range is clamped", {2, -3, 5}, 1023u << 22 | 0u << 11 | 2047u},
      {"NaN packs as -1", {kNaN, 1, 1}, 0u << 22 | 2047u << 11 | 2047u},
      {"infinities clamp",
       {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 0},
       1023u << 22 | 0u << 11 | 1023u},
      // (x + 1) * 511.5 = 262.99999..., (y + 1) * 1023.5 = 277.99999...: the
      // truncation of the exact value, not of a rounded float product.
      {"just below a code boundary", {-0.485826015f, -0.728383005f, 0}, 262u << 22 | 277u << 11 | 1023u},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(PackUnitNormal(row.n), row.want) << std::hex << PackUnitNormal(row.n);
  }
}

TEST(PackedNormal, UnpacksThroughTheTablesWithoutRenormalising)
{
  EXPECT_EQ(UnpackUnitNormal(0xFFFFFFFFu), twVec3f(1, 1, 1));
  EXPECT_EQ(UnpackUnitNormal(0u), twVec3f(-1, -1, -1));

  // Both step counts are odd, so no code stands for exactly 0. The middle codes unpack to -1/1023
  // and -1/2047.
  const twVec3f mid = UnpackUnitNormal(0x7FDFFBFFu);
  EXPECT_NEAR(mid.x, 511.0 * 2 / 1023 - 1, 1e-9);  // -0.000978
  EXPECT_NEAR(mid.y, 1023.0 * 2 / 2047 - 1, 1e-9);  // -0.000489
  EXPECT_NEAR(mid.z, 1023.0 * 2 / 2047 - 1, 1e-9);
  EXPECT_LT(mid.Length(), 0.002f) << "the zero vector stays tiny, it is not renormalised";
}

TEST(PackedNormal, TableEntriesAreTheNearestFloats)
{
  const float inf = std::numeric_limits<float>::infinity();
  // A value is the nearest float if neither of its two neighbours is closer to the exact one. The
  // work is done in long double to keep rounding out of the comparison. ASSERT leaves only this
  // lambda, so the remaining entries are still checked after a failure.
  auto check = [inf](float got, int i, int steps) {
    const long double exact = static_cast<long double>(2 * i) / steps - 1;
    const long double err = std::fabs(got - exact);
    ASSERT_LE(err, std::fabs(std::nextafter(got, inf) - exact)) << "entry " << i << " of " << steps + 1;
    ASSERT_LE(err, std::fabs(std::nextafter(got, -inf) - exact)) << "entry " << i << " of " << steps + 1;
  };
  for (uint32_t i = 0; i < 1024; ++i)
    check(UnpackUnitNormal(i << 22).x, static_cast<int>(i), 1023);
  for (uint32_t i = 0; i < 2048; ++i) {
    // The same index goes into the y and z fields, so one pass covers both, and equal codes must
    // unpack to equal values.
    const twVec3f v = UnpackUnitNormal(i << 11 | i);
    check(v.y, static_cast<int>(i), 2047);
    ASSERT_EQ(v.y, v.z);
  }
}

TEST(PackedNormal, RoundTripStaysWithinOneQuantisationStep)
{
  const twVec3f normals[] = {{0, 0, 1}, {0.6f, -0.8f, 0}, {-0.267261f, 0.534522f, 0.801784f},
                             {0.0001f, -0.9999f, 0.01f}, {-1, 0, 0}};
  for (const twVec3f& n : normals) {
    SCOPED_TRACE(::testing::PrintToString(n));
    // Packing cuts off less than one code, and one code is 2/1023 wide in x and 2/2047 in y and z,
    // hence the different tolerances.
    const twVec3f back = UnpackUnitNormal(PackUnitNormal(n));
    EXPECT_NEAR(back.x, n.x, 2.0 / 1023);
    EXPECT_NEAR(back.y, n.y, 2.0 / 2047);
    EXPECT_NEAR(back.z, n.z, 2.0 / 2047);
  }
}

// --------------------------------------------------------------- edge key

TEST(EdgeKey, IsUndirected)
{
  EXPECT_EQ(twEdgeKey(7, 3), twEdgeKey(3, 7));
  EXPECT_EQ(twEdgeKey(7, 3).lo, 3);
  EXPECT_EQ(twEdgeKey(7, 3).hi, 7);
  EXPECT_EQ(twEdgeKey(5, 5).lo, 5);
  EXPECT_EQ(twEdgeKey(5, 5).hi, 5);
  // Signed comparison: -2 is the lower index.
  EXPECT_EQ(twEdgeKey(1, -2).lo, -2);
  EXPECT_EQ(twEdgeKey(1, -2).hi, 1);
}

TEST(EdgeKey, SortsByHigherIndexThenLower)
{
  // {6, 5} and {7, 1} are stored as (5, 6) and (1, 7). The higher index decides first, so both
  // pairs ending in 2 lead; among the pairs ending in 7, the lower index puts 1 before 3.
  const std::set<twEdgeKey> keys = {{3, 7}, {6, 5}, {7, 1}, {0, 2}, {2, 1}};
  const std::vector<twEdgeKey> ordered(keys.begin(), keys.end());
  const std::vector<twEdgeKey> want = {{0, 2}, {1, 2}, {5, 6}, {1, 7}, {3, 7}};
  ASSERT_EQ(ordered.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(ordered[i].lo, want[i].lo) << "position " << i;
    EXPECT_EQ(ordered[i].hi, want[i].hi) << "position " << i;
  }
  EXPECT_TRUE(twEdgeKey(5, 6) < twEdgeKey(3, 7)) << "(3, 7) sorts after (5, 6) because 7 > 6";

  // Both directions of the edge reach one entry, so two faces sharing it are counted together as 1
  // + 1 = 2.
  std::map<twEdgeKey, int> faces;
  faces[{4, 9}] = 1;
  faces[{9, 4}] += 1;
  EXPECT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces.at({4, 9}), 2);
}

// ----------------------------------------------------------------- circle

TEST(Circle2f, ContainsIsStrict)
{
  const twCircle2f circle({1, 1}, -2);  // the squared radius does not care about the sign
  EXPECT_FLOAT_EQ(circle.radius_sq, 4);
  struct Row {
    const char* name;
    twVec2f p;
    bool inside;
  };
  // (2.99, 1) has a squared distance of about 3.96, below 4. (3, 1) has exactly 4, and since these
  // numbers are exact in float the rim is reliably outside.
  const Row rows[] = {
      {"centre", {1, 1}, true},
      {"just inside", {2.99f, 1}, true},
      {"on the rim", {3, 1}, false},
      {"on the rim diagonally", {1, -1}, false},
      {"outside", {3, 3}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(circle.Contains(row.p), row.inside);
  }
}

// ------------------------------------------------------------------ boxes

TEST(Box3, StartsEmptyAtPlusMinus1e20)
{
  // With min far above max, plain smaller and larger comparisons let the first point set both
  // corners.
  const twBox3f box;
  EXPECT_TRUE(box.IsEmpty());
  EXPECT_EQ(box.min, twVec3f(1e20f, 1e20f, 1e20f));
  EXPECT_EQ(box.max, twVec3f(-1e20f, -1e20f, -1e20f));

  // Double boxes use the float value 1e20, not the double one.
  const twBox3d dbox;
  // 1e20 has no exact float; the nearest one is about 1.00000002e20, and widening it to double
  // keeps that difference.
  EXPECT_EQ(dbox.min.x, static_cast<double>(1e20f));
  EXPECT_NE(dbox.min.x, 1e20);
  EXPECT_EQ(dbox.max.z, -static_cast<double>(1e20f));
}

TEST(Box3, FirstPointSetsBothCorners)
{
  // The old box encloses the new point, so corners left over from before MakeEmpty would stay at
  // -5 and 5 and be noticed.
  twBox3f box({-5, -5, -5}, {5, 5, 5});
  box.MakeEmpty();
  box.AddPoint({1, -2, 3});
  EXPECT_FALSE(box.IsEmpty());
  EXPECT_EQ(box.min, twVec3f(1, -2, 3));
  EXPECT_EQ(box.max, twVec3f(1, -2, 3));

  box.AddPoint({-1, 4, 3});
  box.AddPoint({0, 0, 10});
  EXPECT_EQ(box.min, twVec3f(-1, -2, 3));
  EXPECT_EQ(box.max, twVec3f(1, 4, 10));
  EXPECT_EQ(box.GetCenter(), twVec3f(0, 1, 6.5f));
}

TEST(Box3, AddBoxIgnoresEmptyBoxes)
{
  twBox3f box({0, 0, 0}, {1, 1, 1});
  const twBox3f before = box;
  box.AddBox(twBox3f());
  EXPECT_EQ(box, before);

  // This box has no height in y but is not empty, so it still counts. It widens only min.x, from 0
  // to -1, and max.z, from 1 to 2.
  box.AddBox(twBox3f({-1, 0.5f, 0.5f}, {0.5f, 0.5f, 2}));
  EXPECT_EQ(box.min, twVec3f(-1, 0, 0));
  EXPECT_EQ(box.max, twVec3f(1, 1, 2));

  // An empty box on the receiving side takes over the other box's corners unchanged.
  twBox3d empty;
  empty.AddBox(twBox3d({1, 2, 3}, {4, 5, 6}));
  EXPECT_EQ(empty, twBox3d({1, 2, 3}, {4, 5, 6}));
}

TEST(Box2, SetTakesXRangeThenYRange)
{
  twBox2f box;
  EXPECT_TRUE(box.IsEmpty());
  box.Set(1, 2, 3, 4);  // xmin, xmax, ymin, ymax
  EXPECT_EQ(box.min, twVec2f(1, 3));
  EXPECT_EQ(box.max, twVec2f(2, 4));

  ExtendBox2f(box, {0, 5});
  ExtendBox2f(box, {1.5f, 3.5f});  // inside: no change
  EXPECT_EQ(box.min, twVec2f(0, 3));
  EXPECT_EQ(box.max, twVec2f(2, 5));

  twBox2d dbox;
  dbox.Extend({-1, 2});
  EXPECT_EQ(dbox.min, twVec2d(-1, 2));
  EXPECT_EQ(dbox.max, twVec2d(-1, 2));
}

TEST(ClampDouble, KeepsValuesInRange)
{
  // The arguments are value, lower bound and upper bound, and the bounds themselves belong to the
  // range.
  EXPECT_EQ(ClampDouble(-3, -1, 1), -1);
  EXPECT_EQ(ClampDouble(3, -1, 1), 1);
  EXPECT_EQ(ClampDouble(0.25, -1, 1), 0.25);
  EXPECT_EQ(ClampDouble(-1, -1, 1), -1);
}

}  // namespace
