/*
 * Tests the triangle types in two and three dimensions: normals, areas, angles and edge ratios,
 * then barycentric weights, then point projection and line hits, which report whether a point
 * falls inside. Most cases are tables that run in double and again in float with a wider
 * tolerance. Much of the weight lies on degenerate triangles, where the answers are fixed
 * conventions: +z as the normal, 1e20 as the edge ratio, weights along the longest edge, and a
 * refusal for containment and hits.
 */
#include "GeomTestSupport.h"

#include "twTriangle2f.h"
#include "twTriangle3d.h"
#include "twTriangle3f.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Lifts a point into the plane z = 0, so that one table of flat cases can also feed the
// three-dimensional types.
twVec3d At(const twVec2d& p) { return {p.x, p.y, 0}; }

// ------------------------------------------------------------ shape values

TEST(Triangle, NormalFollowsCornerOrder)
{
  struct Row {
    const char* name;
    twVec3d p0, p1, p2;
    twVec3d normal;
  };
  // The normal is that of (p1 - p0) x (p2 - p0): in the yz row (0, 2, 0) x (0, 0, 3) = (6, 0, 0),
  // which points along +x. A float squared length would be 0 for the tiny triangle, which would
  // then be taken for a degenerate one and wrongly answer +z.
  const Row rows[] = {
      {"counter-clockwise in xy", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {"clockwise in xy", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
      {"in the yz plane", {0, 0, 0}, {0, 2, 0}, {0, 0, 3}, {1, 0, 0}},
      {"two equal corners fall back to +z", {1, 1, 1}, {1, 1, 1}, {2, 0, 0}, {0, 0, 1}},
      {"collinear falls back to +z", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 1}},
      // The cross product is 1e-24 long; its square is below the float range.
      {"tiny but proper", {0, 0, 0}, {0, 1e-12, 0}, {0, 0, 1e-12}, {1, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(VecNear(twTriangle3d(row.p0, row.p1, row.p2).GetNormal(), row.normal, 1e-12));
    const twTriangle3f f(twVec3f(row.p0), twVec3f(row.p1), twVec3f(row.p2));
    EXPECT_TRUE(VecNear(f.GetNormal(), twVec3f(row.normal), 1e-6));
  }
}

TEST(Triangle, AreaPerimeterAndCentroid)
{
  const twTriangle3d d({0, 0, 0}, {4, 0, 0}, {0, 3, 0});
  // The cross product of the two legs, 4 * 3 = 12, keeps its full length, whereas GetArea below
  // halves it to 6.
  EXPECT_EQ(d.GetAreaVector(), twVec3d(0, 0, 12)) << "twice the area";
  EXPECT_DOUBLE_EQ(d.GetPerimeter(), 12);
  const twTriangle3f f({0, 0, 0}, {4, 0, 0}, {0, 3, 0});
  EXPECT_FLOAT_EQ(f.GetArea(), 6);
  EXPECT_FLOAT_EQ(f.GetPerimeter(), 12);

  const twTriangle3d c({3, 0, 0}, {0, 6, 0}, {0, 0, 9});
  EXPECT_TRUE(VecNear(c.GetCentroid(), twVec3d(1, 2, 3), 1e-6));
  const twTriangle3f cf({3, 0, 0}, {0, 6, 0}, {0, 0, 9});
  EXPECT_TRUE(VecNear(cf.GetCentroid(), twVec3f(1, 2, 3), 1e-6));
}

TEST(Triangle, WidenedFromFloat)
{
  twTriangle3d d;
  EXPECT_EQ(d.p0, twVec3d(0, 0, 0));
  EXPECT_EQ(d.p2, twVec3d(0, 0, 0));
  d = twTriangle3f({1, 2, 3}, {4, 5, 6}, {0.1f, 0, 0});
  EXPECT_EQ(d.p0, twVec3d(1, 2, 3));
  EXPECT_EQ(d.p1, twVec3d(4, 5, 6));
  // Compared with 0.1f and not 0.1, because widening keeps the float's rounded value.
  EXPECT_EQ(d.p2, twVec3d(0.1f, 0, 0));
}

TEST(Triangle, AspectRatio)
{
  const double r3 = std::sqrt(3.0);
  struct Row {
    const char* name;
    twVec3d p0, p1, p2;
    double ratio;
  };
  // The ratio is the longest edge over the shortest: 5 / 3 for the 3-4-5 triangle and 2 / 1 for
  // edges of 1, the square root of 3, and 2. Below some shortest length the answer is 1e20 instead
  // of a division; 1e-9 falls under that limit, while 1e-7 is still divided and gives 1e7.
  const Row rows[] = {
      {"equilateral", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1},
      {"3-4-5", {0, 0, 0}, {4, 0, 0}, {0, 3, 0}, 5.0 / 3},
      {"30-60-90", {0, 0, 0}, {r3, 0, 0}, {0, 1, 0}, 2},
      {"two equal corners", {1, 2, 3}, {4, 5, 6}, {4, 5, 6}, 1e20},
      {"shortest edge 1e-9", {0, 0, 0}, {1, 0, 0}, {0, 1e-9, 0}, 1e20},
      {"shortest edge 1e-7", {0, 0, 0}, {1, 0, 0}, {0, 1e-7, 0}, 1e7},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Relative, because the expected ratios run from 1 to 1e20.
    EXPECT_NEAR(twTriangle3d(row.p0, row.p1, row.p2).GetAspectRatio(), row.ratio, row.ratio * 1e-12);
    const twTriangle3f f(twVec3f(row.p0), twVec3f(row.p1), twVec3f(row.p2));
    EXPECT_NEAR(f.GetAspectRatio(), row.ratio, row.ratio * 1e-6);
  }
  EXPECT_EQ(twTriangle3f({1, 0, 0}, {0, 1, 0}, {0, 0, 1}).GetAspectRatio(), 1.0f);
  EXPECT_EQ(twTriangle3f({0, 0, 0}, {0, 0, 0}, {0, 0, 1}).GetAspectRatio(), static_cast<float>(1e20));

  float lengths[3] = {};
  twTriangle3f({0, 0, 0}, {4, 0, 0}, {0, 3, 0}).GetAspectRatio(lengths);
  EXPECT_FLOAT_EQ(lengths[0], 4) << "|p0p1|";
  EXPECT_FLOAT_EQ(lengths[1], 5) << "|p1p2|";
  EXPECT_FLOAT_EQ(lengths[2], 3) << "|p0p2|";
}

TEST(Triangle, MinAngleAndItsCorner)
{
  struct Row {
    const char* name;
    twVec3d p0, p1, p2;
    double angle;
    int corner;
  };
  // Equal angles go to the lowest corner, so the right isosceles triangle, with 45 degrees at
  // corners 1 and 2, answers 1. In the 3-4-5 rows the smallest angle lies opposite the edge of
  // length 3, and its tangent is 3 / 4. A degenerate triangle has a smallest angle of 0, reported
  // at corner 0.
  const Row rows[] = {
      {"equilateral: tie goes to corner 0", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, kPi / 3, 0},
      {"right isosceles: tie goes to corner 1", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, kPi / 4, 1},
      {"smallest at p0", {0, 0, 0}, {4, 0, 0}, {4, 1, 0}, std::atan(0.25), 0},
      {"smallest at p1", {0, 0, 0}, {4, 0, 0}, {0, 3, 0}, std::atan(0.75), 1},
      {"smallest at p2", {0, 0, 0}, {3, 0, 0}, {0, 4, 0}, std::atan(0.75), 2},
      {"two equal corners", {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, 0, 0},
      {"collinear", {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, 0, 0},
      // The rounded unit vectors give cosines of 1 + 2e-16 and -1 - 2e-16.
      {"collinear with cosines beyond 1", {0, 0, 0}, {1 * 0.1, 2 * 0.1, 6 * 0.1}, {2 * 0.1, 4 * 0.1, 12 * 0.1},
       0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // 7 is no valid corner, so an output that was never written is noticed.
    int corner = 7;
    const double angle = twTriangle3d(row.p0, row.p1, row.p2).GetMinAngle(&corner);
    // The arc cosine is steep near 1: an error of 2e-16 in the cosine becomes about 2e-8 in the
    // angle. In float 1.2e-7 becomes about 5e-4, which explains the 1e-3 below. A cosine that
    // rounds to just above 1 must be limited first, or the result is NaN and the comparison fails.
    EXPECT_NEAR(angle, row.angle, 1e-7);
    EXPECT_EQ(corner, row.corner);

    corner = 7;
    const twTriangle3f f(twVec3f(row.p0), twVec3f(row.p1), twVec3f(row.p2));
    EXPECT_NEAR(f.GetMinAngle(&corner), row.angle, 1e-3);
    EXPECT_EQ(corner, row.corner);
    EXPECT_NEAR(f.GetMinAngle(), row.angle, 1e-3) << "the corner output is optional";
  }
}

TEST(Triangle, MaxAngleAndItsCorner)
{
  struct Row {
    const char* name;
    twVec3d p0, p1, p2;
    double angle;
    int corner;
  };
  // In the obtuse row p2 lies 0.5 above the middle of a base of length 4, so both base angles are
  // atan(0.5 / 2) and the rest of the half turn is left for p2. The last three rows are
  // conventions: one zero edge answers a right angle and three equal corners a straight one, in
  // both cases at corner 0, whichever corners coincide.
  const Row rows[] = {
      {"equilateral: tie goes to corner 0", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, kPi / 3, 0},
      {"right angle at p0", {0, 0, 0}, {4, 0, 0}, {0, 3, 0}, kPi / 2, 0},
      {"right angle at p1", {4, 0, 0}, {0, 0, 0}, {0, 3, 0}, kPi / 2, 1},
      {"obtuse at p2", {0, 0, 0}, {4, 0, 0}, {2, 0.5, 0}, kPi - 2 * std::atan(0.25), 2},
      {"isosceles with equal wide corners: the lower one", {0, 0, 0}, {1, 0, 0}, {0.5, 5, 0},
       std::atan2(5.0, 0.5), 0},
      {"two equal corners: a right angle", {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, kPi / 2, 0},
      {"equal corners 1 and 2: still corner 0", {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, kPi / 2, 0},
      {"all corners equal: a straight angle", {2, 1, 0}, {2, 1, 0}, {2, 1, 0}, kPi, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    int corner = 7;
    EXPECT_NEAR(twTriangle3d(row.p0, row.p1, row.p2).GetMaxAngle(&corner), row.angle, 1e-7);
    EXPECT_EQ(corner, row.corner);
    corner = 7;
    const twTriangle3f f(twVec3f(row.p0), twVec3f(row.p1), twVec3f(row.p2));
    EXPECT_NEAR(f.GetMaxAngle(&corner), row.angle, 1e-3);
    EXPECT_EQ(corner, row.corner);
  }
}

// ------------------------------------------------------------ barycentric

struct BaryRow {
  const char* name;
  twVec2d p0, p1, p2;
  twVec2d p;
  // Clamping doesn't look for the nearest point. A negative weight becomes 0, one of the others is
  // kept and the last takes up the remainder. For (0.8, 0.6) the weights (-0.4, 0.8, 0.6) become
  // (0, 0.4, 0.6), whereas the nearest point of that edge would have (0, 0.6, 0.4).
  bool clamp;
  // Weights of p0, p1 and p2 in that order. They add up to 1 in clamped and degenerate rows too:
  // the skewed row gives 0.375 * (1, 1) + 0.375 * (5, 1) + 0.25 * (3, 5) = (3, 2).
  twVec3d w;
};

// The unit right triangle unless a row says otherwise.
const BaryRow kBaryRows[] = {
    {"p0", {0, 0}, {1, 0}, {0, 1}, {0, 0}, false, {1, 0, 0}},
    {"p1", {0, 0}, {1, 0}, {0, 1}, {1, 0}, false, {0, 1, 0}},
    {"p2", {0, 0}, {1, 0}, {0, 1}, {0, 1}, false, {0, 0, 1}},
    {"centroid", {0, 0}, {1, 0}, {0, 1}, {1.0 / 3, 1.0 / 3}, false, {1.0 / 3, 1.0 / 3, 1.0 / 3}},
    {"middle of p1p2", {0, 0}, {1, 0}, {0, 1}, {0.5, 0.5}, false, {0, 0.5, 0.5}},
    {"skewed triangle", {1, 1}, {5, 1}, {3, 5}, {3, 2}, false, {0.375, 0.375, 0.25}},
    {"beyond p1p2, unclamped", {0, 0}, {1, 0}, {0, 1}, {0.8, 0.6}, false, {-0.4, 0.8, 0.6}},
    {"beyond p1p2, clamped onto it", {0, 0}, {1, 0}, {0, 1}, {0.8, 0.6}, true, {0, 0.4, 0.6}},
    {"beyond p0p1, clamped onto it", {0, 0}, {1, 0}, {0, 1}, {0.5, -1}, true, {0.5, 0.5, 0}},
    {"beyond p0p2, clamped onto it", {0, 0}, {1, 0}, {0, 1}, {-0.2, 0.9}, true, {0.3, 0, 0.7}},
    {"past corner p1, clamped to it", {0, 0}, {1, 0}, {0, 1}, {3, -1}, true, {0, 1, 0}},
    {"past corner p2, clamped to it", {0, 0}, {1, 0}, {0, 1}, {-1, 3}, true, {0, 0, 1}},
    {"inside, clamping changes nothing", {0, 0}, {1, 0}, {0, 1}, {0.25, 0.5}, true, {0.25, 0.25, 0.5}},
    // Degenerate triangles are measured along their longest edge.
    {"p0 = p1: along p0p2", {0, 0}, {0, 0}, {2, 0}, {0.5, 0}, false, {0.75, 0, 0.25}},
    {"collinear, p0p2 longest", {0, 0}, {1, 0}, {3, 0}, {1, 0}, false, {2.0 / 3, 0, 1.0 / 3}},
    {"collinear, p0p1 longest", {0, 0}, {4, 0}, {1, 0}, {1, 0}, false, {0.75, 0.25, 0}},
    {"collinear, p1p2 longest", {1, 0}, {0, 0}, {4, 0}, {2, 0}, false, {0, 0.5, 0.5}},
    {"all corners equal", {1, 1}, {1, 1}, {1, 1}, {5, 5}, true, {1, 0, 0}},
    {"p0 = p1, beyond p0, unclamped", {0, 0}, {0, 0}, {1, 0}, {-1, 0}, false, {2, 0, -1}},
    {"p0 = p1, beyond p0, clamped to it", {0, 0}, {0, 0}, {1, 0}, {-1, 0}, true, {1, 0, 0}},
};

TEST(Triangle, BarycentricDouble)
{
  for (const BaryRow& row : kBaryRows) {
    SCOPED_TRACE(row.name);
    // For a collinear triangle just the ends of the longest edge get weight. With corners at 0, 1
    // and 3 the point 1 gets 2 / 3 and 1 / 3 from the outer corners, and p1 gets 0 although the
    // point lies exactly on it.
    const twTriangle3d t(At(row.p0), At(row.p1), At(row.p2));
    EXPECT_TRUE(VecNear(t.GetBarycentric(At(row.p), row.clamp), row.w, 1e-12));
  }
}

TEST(Triangle, BarycentricFloat)
{
  for (const BaryRow& row : kBaryRows) {
    SCOPED_TRACE(row.name);
    const twTriangle3f t(twVec3f(At(row.p0)), twVec3f(At(row.p1)), twVec3f(At(row.p2)));
    EXPECT_TRUE(VecNear(t.GetBarycentric(twVec3f(At(row.p)), row.clamp), twVec3f(row.w), 1e-6));
  }
}

TEST(Triangle, BarycentricTwoDimensional)
{
  for (const BaryRow& row : kBaryRows) {
    SCOPED_TRACE(row.name);
    // The table is in double and is narrowed here; the flat type still returns three weights, so
    // the same expected column serves.
    const twTriangle2f t(twVec2f(row.p0), twVec2f(row.p1), twVec2f(row.p2));
    EXPECT_TRUE(VecNear(t.GetBarycentric(twVec2f(row.p), row.clamp), twVec3f(row.w), 1e-6));
  }
}

TEST(Triangle, BarycentricOfAPointOffThePlaneIsThatOfItsProjection)
{
  const twTriangle3d t({0, 0, 1}, {1, 0, 1}, {0, 1, 1});
  // The triangle lies in the plane z = 1, so z = -7 has no influence: x and y are the weights of
  // p1 and p2, and 1 - 0.2 - 0.3 = 0.5 is left for p0.
  EXPECT_TRUE(VecNear(t.GetBarycentric({0.2, 0.3, -7}, false), twVec3d(0.5, 0.2, 0.3), 1e-12));
  const twVec3d w(0.1, 0.6, 0.3);
  // A round trip from weights to a point and back, which holds because these weights add up to 1.
  EXPECT_TRUE(VecNear(t.GetBarycentric(t.FromBarycentric(w), false), w, 1e-12));
  EXPECT_TRUE(VecNear(t.FromBarycentric({0, 0, 1}), t.p2, 0));
}

// ---------------------------------------------- containment and projection

TEST(Triangle, ContainsAndProjectPoint)
{
  struct Row {
    const char* name;
    twVec3d p;
    bool inside;
    twVec3d projection;
  };
  const twVec3d p0(0, 0, 0), p1(2, 0, 0), p2(0, 2, 0);
  const Row rows[] = {
      {"inside", {0.5, 0.5, 0}, true, {0.5, 0.5, 0}},
      {"above the inside", {0.5, 1, 3}, true, {0.5, 1, 0}},
      {"on an edge", {1, 1, -2}, true, {1, 1, 0}},
      {"on a corner", {2, 0, 0}, true, {2, 0, 0}},
      {"outside", {2, 2, 1}, false, {2, 2, 0}},
  };
  const twTriangle3f f{twVec3f(p0), twVec3f(p1), twVec3f(p2)};
  const twTriangle3d d(p0, p1, p2);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(f.Contains(twVec3f(row.p)), row.inside);

    twVec3f fproj, fw;
    // The projection and the weights are written even when the answer is false. The outside row
    // projects to (2, 2, 0) with weights (-1, 1, 1), and the negative one is what places it
    // outside. Points on an edge or a corner count as inside.
    EXPECT_EQ(f.ProjectPoint(twVec3f(row.p), fproj, fw), row.inside);
    EXPECT_TRUE(VecNear(fproj, twVec3f(row.projection), 1e-6));
    EXPECT_TRUE(VecNear(fw, f.GetBarycentric(fproj, false), 1e-6)) << "weights are not clamped";

    twVec3d dproj, dw, dproj2;
    EXPECT_EQ(d.ProjectPoint(row.p, dproj, dw), row.inside);
    EXPECT_TRUE(VecNear(dproj, row.projection, 1e-12));
    EXPECT_TRUE(VecNear(dw, d.GetBarycentric(dproj, false), 1e-12));
    EXPECT_EQ(d.ProjectPoint(row.p, dproj2), row.inside);
    EXPECT_EQ(dproj2, dproj);
  }

  // A slanted triangle: the projection runs along its normal.
  const twTriangle3d slanted({0, 0, 0}, {0, 2, 2}, {2, 0, 2});
  twVec3d proj;
  // The edges' cross product is (4, 4, -4), so the normal runs along (1, 1, -1). The start point
  // is moved off the plane by half of that vector and must come back to (0.5, 0.5, 1), which has
  // the weights (0.5, 0.25, 0.25).
  EXPECT_TRUE(slanted.ProjectPoint(twVec3d(0.5, 0.5, 1) + twVec3d(1, 1, -1) * 0.5, proj));
  EXPECT_TRUE(VecNear(proj, twVec3d(0.5, 0.5, 1), 1e-12));
}

// A triangle without area has no plane to project onto, so both types answer false. GetBarycentric
// still gives weights for such triangles, so usable weights don't imply containment.
TEST(Triangle, DegenerateTrianglesContainNothing)
{
  const twTriangle3f f({0, 0, 0}, {0, 0, 0}, {2, 0, 0});
  EXPECT_FALSE(f.Contains({1, 0, 0})) << "even a point on the remaining edge";
  twVec3f proj, w;
  EXPECT_FALSE(f.ProjectPoint({1, 0, 0}, proj, w));

  const twTriangle3d d({0, 0, 0}, {1, 0, 0}, {1, 0, 0});
  twVec3d dproj;
  EXPECT_FALSE(d.ProjectPoint({0.5, 0, 0}, dproj));
}

// ------------------------------------------------------------ line hits

TEST(Triangle, IntersectLineAndRay)
{
  struct Row {
    const char* name;
    twVec3d origin, direction;
    bool lineHit, rayHit;
    double t;  // -123: untouched
  };
  // The directions have unit length, so t is a signed distance: from (-2, 0.5, 4) five steps of
  // (0.6, 0, -0.8) reach (1, 0.5, 0). Edges and corners count as hits, so a line through an edge
  // shared by two triangles hits both. A miss beside the triangle still stores t, and a ray stores
  // -5 for a triangle behind it, while a parallel or nearly parallel line leaves t alone.
  const Row rows[] = {
      {"inside from above", {0.5, 0.5, 5}, {0, 0, -1}, true, true, 5},
      {"inside from below", {0.5, 0.5, -5}, {0, 0, 1}, true, true, 5},
      {"slanted", {-2, 0.5, 4}, {0.6, 0, -0.8}, true, true, 5},
      {"on edge p0p1", {1, 0, 5}, {0, 0, -1}, true, true, 5},
      {"on edge p1p2", {1, 1, 5}, {0, 0, -1}, true, true, 5},
      {"on edge p2p0", {0, 1.5, 5}, {0, 0, -1}, true, true, 5},
      {"on corner p0", {0, 0, 5}, {0, 0, -1}, true, true, 5},
      {"on corner p2", {0, 2, 5}, {0, 0, -1}, true, true, 5},
      {"outside: t is still stored", {1.5, 1.5, 5}, {0, 0, -1}, false, false, 5},
      {"triangle behind the ray", {0.5, 0.5, 5}, {0, 0, 1}, true, false, -5},
      {"parallel", {0.5, 0.5, 5}, {1, 0, 0}, false, false, -123},
      {"nearly parallel", {0.5, 0.5, 0}, {1, 0, 5e-9}, false, false, -123},
  };
  const twTriangle3d tri({0, 0, 0}, {2, 0, 0}, {0, 2, 0});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const twLine3d line = twLine3d::FromPointAndDirection(row.origin, row.direction);
    double t = -123;
    EXPECT_EQ(tri.IntersectLine(line, t), row.lineHit);
    EXPECT_DOUBLE_EQ(t, row.t);
    // Reset, so that the value left by IntersectLine can't pass for one stored by IntersectRay.
    t = -123;
    EXPECT_EQ(tri.IntersectRay(line, t), row.rayHit);
    EXPECT_DOUBLE_EQ(t, row.t);
  }

  const twTriangle3d flat({0, 0, 0}, {1, 1, 1}, {3, 3, 3});
  double t = -123;
  // The line runs straight through the corner (1, 1, 1), and still there is no hit, because the
  // three corners lie on one line.
  EXPECT_FALSE(flat.IntersectLine(twLine3d::FromPointAndDirection({1, 1, 5}, {0, 0, -1}), t));
  EXPECT_EQ(t, -123) << "a degenerate triangle stores nothing";
}

}  // namespace
