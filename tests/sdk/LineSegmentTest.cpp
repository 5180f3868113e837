/*
 * Checks twLine3, twSegment3 and twSegment2 against values worked out by hand, in float and
 * double. Most tests loop over a local table of rows, with SCOPED_TRACE naming the row in a
 * failure message. The inputs are mostly 3-4-5 triangles, so directions and distances come out as
 * short decimals. Where a call may leave its output arguments alone, they are first filled with a
 * marker value that no row expects as an answer. The rows on either side of a threshold pin the
 * length or angle at which a shape counts as degenerate or parallel, and this differs between
 * float and double.
 */
#include "GeomTestSupport.h"

#include "twLine3.h"
#include "twMat4.h"
#include "twQuat4.h"
#include "twSegment2.h"
#include "twSegment3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// ------------------------------------------------------------------ lines

TEST(Line3, DirectionFromTwoPoints)
{
  struct Row {
    const char* name;
    twVec3d p0, p1;
    twVec3d direction;
  };
  // In the first row the difference is (0, 3, 4) with length 5, hence (0, 0.6, 0.8). The last two
  // rows bracket the length below which the fixed +z direction replaces the normalised difference.
  const Row rows[] = {
      {"normalised difference", {1, 1, 1}, {1, 4, 5}, {0, 0.6, 0.8}},
      {"coincident points give +z", {2, 3, 4}, {2, 3, 4}, {0, 0, 1}},
      {"closer than 1e-16 gives +z", {0, 0, 0}, {-1e-17, 0, 0}, {0, 0, 1}},
      {"1e-15 apart is still a direction", {0, 0, 0}, {-1e-15, 0, 0}, {-1, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const twLine3d line(row.p0, row.p1);
    EXPECT_EQ(line.origin, row.p0);
    EXPECT_TRUE(VecNear(line.direction, row.direction, 1e-15));

    // Both 1e-17 and 1e-15 are still representable as float, so the narrowed rows expect the float
    // line to fall back at the same lengths as the double one.
    const twLine3f fline{twVec3f(row.p0), twVec3f(row.p1)};
    EXPECT_TRUE(VecNear(fline.direction, twVec3f(row.direction), 1e-6));
  }
}

TEST(Line3, PointAndDirectionAndClear)
{
  // The direction need not be a unit vector: (0, 0, -4) is stored as (0, 0, -1), and a zero
  // direction gets the same +z fallback as two coincident points.
  const twLine3d line = twLine3d::FromPointAndDirection({1, 2, 3}, {0, 0, -4});
  EXPECT_EQ(line.origin, twVec3d(1, 2, 3));
  EXPECT_EQ(line.direction, twVec3d(0, 0, -1));
  EXPECT_EQ(twLine3d::FromPointAndDirection({1, 2, 3}, {0, 0, 0}).direction, twVec3d(0, 0, 1));

  // t is a length along the unit direction.
  EXPECT_EQ(LinePointAt3d(line, 2.5), twVec3d(1, 2, 0.5));
  // The two points are 10 apart, yet t = -2 gives y = -2 and not -20, because the direction was
  // normalised. A negative t runs backwards from the origin.
  EXPECT_EQ(LinePointAt3f(twLine3f({0, 0, 0}, {0, 10, 0}), -2), twVec3f(0, -2, 0));

  twLine3d cleared = line;
  // A cleared or default-built line has a zero direction, unlike one built from coincident points,
  // which gets +z. Code that needs a unit direction has to tell the two apart.
  cleared.Clear();
  EXPECT_EQ(cleared.origin, twVec3d(0, 0, 0));
  EXPECT_EQ(cleared.direction, twVec3d(0, 0, 0));
  const twLine3f def;
  EXPECT_EQ(def.direction, twVec3f(0, 0, 0));
}

TEST(Line3, PointDistanceUsesTheInfiniteLine)
{
  const twLine3d line({0, 0, 0}, {1, 0, 0});
  EXPECT_DOUBLE_EQ(PointLineDistance3d(line, {-7, 3, 4}), 5.0) << "behind the origin still counts";
  EXPECT_DOUBLE_EQ(PointLineDistance3d(line, {9, 0, 0}), 0.0);

  // This line runs along y through x = 1, z = 0. The point is off by (3, 4) in x and z, so the
  // distance is 5 and the squared form gives 25, whatever its y.
  const twLine3f fline({1, 1, 0}, {1, 3, 0});
  EXPECT_FLOAT_EQ(PointLineDistance3f(fline, {4, 100, 4}), 5.0f);
  EXPECT_FLOAT_EQ(PointLineDistanceSquared3f(fline, {4, -100, 4}), 25.0f);
}

TEST(Line3, ClosestPointsOfTwoLines)
{
  // ClosestPoints must not write its outputs for parallel lines, since no single pair of points is
  // closest. The marker value shows whether it did.
  const twVec3f untouched(-99, -99, -99);
  struct Row {
    const char* name;
    twLine3f other;
    float distance;
    bool parallel;
    twVec3f onThis, onOther;
  };
  const twLine3f xAxis({0, 0, 0}, {1, 0, 0});
  // In the first row the other line runs along y at x = 5, z = 3. The common perpendicular
  // therefore goes from (5, 0, 0) to (5, 0, 3) and has length 3.
  const Row rows[] = {
      {"skew", {{5, -1, 3}, {5, 1, 3}}, 3, false, {5, 0, 0}, {5, 0, 3}},
      {"skew, other origin far along", {{-2, 7, -4}, {-2, 8, -4}}, 4, false, {-2, 0, 0}, {-2, 0, -4}},
      {"crossing", {{3, -2, 0}, {3, 2, 0}}, 0, false, {3, 0, 0}, {3, 0, 0}},
      {"parallel", {{-4, 2, 0}, {1, 2, 0}}, 2, true, {}, {}},
      {"antiparallel", {{0, 0, 6}, {-1, 0, 6}}, 6, true, {}, {}},
      // |d1 x d2|^2 = 1e-8 * 0.9: still counted as parallel.
      {"nearly parallel", {{0, 3, 0}, {1, 3 + 0.94868e-4f, 0}}, 3, true, {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    twVec3f onThis = untouched, onOther = untouched;
    // The distance is checked for parallel lines too; it is valid even when the two points are
    // left unset.
    EXPECT_NEAR(xAxis.ClosestPoints(row.other, onThis, onOther), row.distance, 1e-5f);
    if (row.parallel) {
      EXPECT_EQ(onThis, untouched);
      EXPECT_EQ(onOther, untouched);
    } else {
      EXPECT_TRUE(VecNear(onThis, row.onThis, 1e-5));
      EXPECT_TRUE(VecNear(onOther, row.onOther, 1e-5));
    }
  }
}

TEST(Line3, DoubleLinesCountAsParallelOnlyBelow1e16)
{
  const twVec3d untouched(-99, -99, -99);
  struct Row {
    const char* name;
    twVec3d direction;  // of the other line, through (0, 3, 2)
    bool parallel;
    double distance;
  };
  const twLine3d xAxis({0, 0, 0}, {1, 0, 0});
  // A skew line in these rows passes above the x axis at height z = 2, so its distance is 2. Once
  // it counts as parallel, the distance is measured from its origin (0, 3, 2) instead, which gives
  // sqrt(9 + 4). The tilts 3e-8 and 5e-9 have squared cross products of 9e-16 and 2.5e-17, one on
  // each side of 1e-16.
  const Row rows[] = {
      {"skew", {0, 1, 0}, false, 2},
      // |d1 x d2|^2 = 0.9e-8: parallel for float lines, not for double ones.
      {"tilted by 9.5e-5", {1, 0.94868e-4, 0}, false, 2},
      {"tilted by 3e-8", {1, 3e-8, 0}, false, 2},
      {"tilted by 5e-9 (|n|^2 2.5e-17)", {1, 5e-9, 0}, true, std::sqrt(13.0)},
      {"exactly parallel", {-1, 0, 0}, true, std::sqrt(13.0)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const twLine3d other = twLine3d::FromPointAndDirection({0, 3, 2}, row.direction);
    twVec3d onThis = untouched, onOther = untouched;
    const double distance = xAxis.ClosestPoints(other, onThis, onOther);
    EXPECT_NEAR(distance, row.distance, 1e-6);
    if (row.parallel) {
      EXPECT_EQ(onThis, untouched);
      EXPECT_EQ(onOther, untouched);
    } else {
      // The common perpendicular runs along z between the planes z = 0 and 2.
      EXPECT_NEAR(onThis.y, 0, 1e-6);
      EXPECT_EQ(onThis.z, 0);
      EXPECT_NEAR(onOther.y, 0, 1e-6);
      EXPECT_NEAR(onOther.z, 2, 1e-12);
      // The tolerance grows with x because a small tilt moves the crossing far away: from y = 3 at
      // a slope of 3e-8 it lies near x = -1e8, where an absolute 1e-6 could not be met.
      EXPECT_NEAR(onOther.x, onThis.x, 1e-6 * (1 + std::fabs(onThis.x)));
      EXPECT_NEAR((onThis - onOther).Length(), distance, 1e-12);
    }
  }
}

// The pick ray through each pixel must run from the near plane through the
// world point drawn there, away from the viewer.
TEST(Line3, FromScreenPointIsThePickRayOfTheCamera)
{
  // Row-major frustum and ortho matrices of the usual GL form.
  const double n = 1, f = 100;
  // The near plane is 2 wide and 1 high at distance 1, which matches the 200 by 100 viewport
  // below.
  const twMat4d frustum(2 * n / 2, 0, 0, 0,  //
                        0, 2 * n / 1, 0, 0,  //
                        0, 0, -(f + n) / (f - n), -2 * f * n / (f - n),  //
                        0, 0, -1, 0);
  const twMat4d ortho(2.0 / 20, 0, 0, 0,  //
                      0, 2.0 / 10, 0, 0,  //
                      0, 0, -2 / (f - n), -(f + n) / (f - n),  //
                      0, 0, 0, 1);
  // Eye at (5, 1, -3) looking along world +x: a quarter turn about y, then
  // the eye moved to the origin.
  const twVec3d eye(5, 1, -3);
  // The turn takes world +x to -z, the direction a GL camera looks along.
  const twMat4d turn = QuaternionToMatrix(QuaternionFromAxisAngle({0, 1, 0}, std::numbers::pi / 2));
  const twMat4d shift(1, 0, 0, -eye.x, 0, 1, 0, -eye.y, 0, 0, 1, -eye.z, 0, 0, 0, 1);
  // Translations sit in the last column, so points are column vectors and the right-hand factor
  // acts first: the eye moves to the origin, then the scene turns about it.
  const twMat4d modelview = turn * shift;
  const twMat4d viewport = MakeViewportMat4d(0, 0, 200, 100);

  struct Row {
    const char* name;
    twMat4d projection;
    bool perspective;
  };
  const Row rows[] = {{"perspective", frustum, true}, {"orthographic", ortho, false}};
  // The first point lies on the view axis. The last is 15 to the side, outside the orthographic
  // half width of 10, so its pixel falls outside the window and the ray must still be right.
  const twVec3d points[] = {{15, 1, -3}, {20, 3, -1}, {8, 0.5, -3.5}, {50, -10, 12}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const twMat4d clip = row.projection * modelview;
    const twMat4d window = viewport * clip;
    for (const twVec3d& p : points) {
      SCOPED_TRACE(::testing::PrintToString(p));
      const twVec3d pixel = TransformPointMat4d(window, p);
      // The three inverses are passed separately, in the order viewport, projection, modelview,
      // which undoes the product used for the pixel.
      const twLine3d ray = twLine3d::FromScreenPoint(pixel.x, pixel.y, viewport.Inverse(),
                                                     row.projection.Inverse(), modelview.Inverse());
      EXPECT_NEAR(ray.direction.Length(), 1, 1e-12);
      EXPECT_NEAR(PointLineDistance3d(ray, p), 0, 1e-9);
      EXPECT_GT((p - ray.origin).Dot(ray.direction), 0) << "from the viewer into the scene";
      EXPECT_NEAR(TransformPointMat4d(clip, ray.origin).z, -1, 1e-9) << "starts on the near plane";
      if (row.perspective) {
        EXPECT_NEAR(PointLineDistance3d(ray, eye), 0, 1e-9) << "every ray leaves the eye";
      } else {
        EXPECT_TRUE(VecNear(ray.direction, twVec3d(1, 0, 0), 1e-12)) << "every ray looks along the view";
      }
    }
  }

  // Matrices that collapse the near and far points give the fallback
  // direction, not a NaN.
  const twMat4d zero(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  // With all matrices zero, the near and far points coincide, so the ray has no direction of its
  // own and takes +z from the origin.
  const twLine3d collapsed = twLine3d::FromScreenPoint(10, 20, zero, zero, zero);
  EXPECT_EQ(collapsed.direction, twVec3d(0, 0, 1));
  EXPECT_EQ(collapsed.origin, twVec3d(0, 0, 0));
}

// --------------------------------------------------------- 3-D segments

TEST(Segment3, ClosestPointClampsToTheEnds)
{
  const twSegment3d seg({0, 0, 0}, {4, 0, 0});
  EXPECT_EQ(seg.end, twVec3d(4, 0, 0));
  EXPECT_EQ(seg.direction, twVec3d(1, 0, 0));
  struct Row {
    const char* name;
    twVec3d p;
    twVec3d closest;
    double distance;
  };
  // The foot of the perpendicular is clamped to the segment. For (7, 0, 4) it would be x = 7, so
  // the end (4, 0, 0) answers, at distance 5 from the offset (3, 0, 4).
  const Row rows[] = {
      {"beside the middle", {1, 3, 4}, {1, 0, 0}, 5},
      {"before the origin", {-3, 4, 0}, {0, 0, 0}, 5},
      {"past the end", {7, 0, 4}, {4, 0, 0}, 5},
      {"on the end", {4, 0, 0}, {4, 0, 0}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    twVec3d closest;
    EXPECT_DOUBLE_EQ(seg.ClosestPoint(row.p, closest), row.distance);
    EXPECT_EQ(closest, row.closest);

    const twSegment3f fseg({0, 0, 0}, {4, 0, 0});
    twVec3f fclosest;
    // This free function returns the squared distance, so 5 in the table becomes 25 here.
    EXPECT_FLOAT_EQ(ClosestPointSquared3f(fseg, twVec3f(row.p), fclosest),
                    static_cast<float>(row.distance * row.distance));
    EXPECT_EQ(fclosest, twVec3f(row.closest));
  }
}

TEST(Segment3, DegenerateSegmentAnswersItsOrigin)
{
  const twSegment3d point({1, 1, 1}, {1, 1, 1});
  twVec3d closest;
  EXPECT_DOUBLE_EQ(point.ClosestPoint({1, 4, 5}, closest), 5.0);
  EXPECT_EQ(closest, twVec3d(1, 1, 1));
  // A segment without length reports 1, the value that a proper segment gives at its origin.
  EXPECT_EQ(point.RelativeDistanceFromEnd({9, 9, 9}), 1.0);

  // 1e-9 long: below the float guard (squared 1e-16), above the double one.
  const twSegment3f fshort({0, 0, 0}, {1e-9f, 0, 0});
  twVec3f fclosest;
  fshort.ClosestPoint({5, 0, 0}, fclosest);
  EXPECT_EQ(fclosest, twVec3f(0, 0, 0));
  // The same length in double is still a real segment, so a point far past it gets the end as its
  // answer and not the origin.
  const twSegment3d dshort({0, 0, 0}, {1e-9, 0, 0});
  dshort.ClosestPoint({5, 0, 0}, closest);
  EXPECT_EQ(closest, twVec3d(1e-9, 0, 0));
}

TEST(Segment3, RelativeDistanceFromEnd)
{
  const twSegment3f seg({0, 0, 0}, {0, 0, 8});
  EXPECT_FLOAT_EQ(seg.RelativeDistanceFromEnd({0, 0, 8}), 0.0f);
  // The point projects to z = 2 of 8, a quarter of the way along, so 0.75 remains to the end; the
  // sideways 3 has no effect. The next two checks show the clamping to 1 and 0.
  EXPECT_FLOAT_EQ(seg.RelativeDistanceFromEnd({3, 0, 2}), 0.75f);
  EXPECT_FLOAT_EQ(seg.RelativeDistanceFromEnd({0, 0, -5}), 1.0f);
  EXPECT_FLOAT_EQ(seg.RelativeDistanceFromEnd({0, 1, 20}), 0.0f);
}

// --------------------------------------------------------- 2-D segments

TEST(Segment2, DirectionFallsBackToPlusX)
{
  EXPECT_TRUE(VecNear(twSegment2f({1, 1}, {4, 5}).direction, twVec2f(0.6f, 0.8f), 1e-6));
  EXPECT_EQ(twSegment2f({1, 1}, {1, 1}).direction, twVec2f(1, 0));
  EXPECT_EQ(twSegment2f({0, 0}, {0, 1e-9f}).direction, twVec2f(1, 0)) << "squared length 1e-18";
  // A squared length of 1e-14 is still enough for a direction, while 1e-18 in the check above is
  // not.
  EXPECT_EQ(twSegment2f({0, 0}, {0, -1e-7f}).direction, twVec2f(0, -1));
  EXPECT_EQ(twSegment2d({2, 2}, {2, 2}).direction, twVec2d(1, 0));
  EXPECT_EQ(twSegment2d({2, 2}, {2, -1}).direction, twVec2d(0, -1));
}

TEST(Segment2, Intersect)
{
  // The result is 1 for a single crossing, 0 for none and -1 for collinear segments that share at
  // least a point. tA and tB are fractions of each segment's own length: in the first row the
  // crossing (1, 0) is 1 of 2 along a and 1 of 4 along b.
  struct Row {
    const char* name;
    twSegment2f a, b;
    int result;
    float tA, tB;
    twVec2f point;
  };
  const Row rows[] = {
      {"cross", {{0, 0}, {2, 0}}, {{1, -1}, {1, 3}}, 1, 0.5f, 0.25f, {1, 0}},
      {"cross, other orientation", {{1, -1}, {1, 3}}, {{0, 0}, {2, 0}}, 1, 0.25f, 0.5f, {1, 0}},
      {"oblique", {{0, 0}, {4, 4}}, {{0, 4}, {4, 0}}, 1, 0.5f, 0.5f, {2, 2}},
      {"touching at this end", {{0, 0}, {2, 0}}, {{2, -1}, {2, 1}}, 1, 1, 0.5f, {2, 0}},
      {"touching at the other's start", {{0, 0}, {2, 0}}, {{1, 0}, {1, 5}}, 1, 0.5f, 0, {1, 0}},
      {"lines cross beyond this segment", {{0, 0}, {2, 0}}, {{3, -1}, {3, 1}}, 0, 0, 0, {}},
      {"lines cross beyond the other", {{0, 0}, {2, 0}}, {{1, 1}, {1, 3}}, 0, 0, 0, {}},
      {"parallel apart", {{0, 0}, {2, 0}}, {{0, 1}, {2, 1}}, 0, 0, 0, {}},
      {"collinear overlapping", {{0, 0}, {2, 0}}, {{1, 0}, {5, 0}}, -1, 0, 0, {}},
      {"collinear touching", {{0, 0}, {2, 0}}, {{4, 0}, {2, 0}}, -1, 0, 0, {}},
      {"collinear disjoint", {{0, 0}, {2, 0}}, {{3, 0}, {5, 0}}, 0, 0, 0, {}},
      {"collinear vertical overlapping", {{1, 0}, {1, 3}}, {{1, 2}, {1, 9}}, -1, 0, 0, {}},
      {"collinear vertical disjoint", {{1, 0}, {1, 3}}, {{1, 4}, {1, 9}}, 0, 0, 0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // -7 lies outside the 0 to 1 range of a fraction, so a write on a result of 0 or -1 shows up.
    float tA = -7, tB = -7;
    twVec2f point(-7, -7);
    EXPECT_EQ(row.a.Intersect(row.b, &tA, &tB, &point), row.result);
    if (row.result == 1) {
      EXPECT_FLOAT_EQ(tA, row.tA);
      EXPECT_FLOAT_EQ(tB, row.tB);
      EXPECT_TRUE(VecNear(point, row.point, 1e-6));
    } else {
      EXPECT_EQ(tA, -7);
      EXPECT_EQ(tB, -7);
      EXPECT_EQ(point, twVec2f(-7, -7));
    }
    EXPECT_EQ(row.a.Intersect(row.b, nullptr, nullptr, nullptr), row.result) << "outputs are optional";
  }
}

TEST(Segment2d, ProjectPointAtAndClosestPoint)
{
  const twSegment2d seg({1, 1}, {4, 5});
  // Project returns a length along the segment, not a fraction: from (1, 1) to (4, 5) is 5.
  // PointAt takes the same measure, so 2.5 is the midpoint.
  EXPECT_DOUBLE_EQ(seg.Project({4, 5}), 5.0);
  EXPECT_NEAR(seg.Project(twVec2d(1, 1) + twVec2d(-4, 3)), 0.0, 1e-12) << "perpendicular offset";
  EXPECT_TRUE(VecNear(seg.PointAt(2.5), twVec2d(2.5, 3), 1e-15));

  struct Row {
    const char* name;
    twVec2d p;
    twVec2d closest;
    double distance;
  };
  // The sums are a point on the line plus the offset (-4, 3) or (4, -3), which is perpendicular to
  // (3, 4) and has length 5.
  const Row rows[] = {
      {"beside the end", {1 + 3 - 4, 1 + 4 + 3}, {4, 5}, 5},
      {"before the start", {-2, -3}, {1, 1}, 5},
      {"past the end", {7, 9}, {4, 5}, 5},
      {"beside the middle", {2.5 + 4, 3 - 3}, {2.5, 3}, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    twVec2d closest;
    EXPECT_NEAR(seg.ClosestPoint(row.p, closest), row.distance, 1e-12);
    EXPECT_TRUE(VecNear(closest, row.closest, 1e-12));
  }

  const twSegment2d point({3, 3}, {3, 3});
  twVec2d closest;
  EXPECT_DOUBLE_EQ(point.ClosestPoint({6, 7}, closest), 5.0);
  EXPECT_EQ(closest, twVec2d(3, 3));
}

TEST(Segment2d, FootPointUsesTheInfiniteLine)
{
  struct Row {
    const char* name;
    twSegment2d seg;
    twVec2d p;
    twVec2d foot;
    double distance;
  };
  // The foot may lie outside the segment: (-2, -3) is 5 before the start and (7, 9) is 5 past the
  // end. For the point segment the answer is (6, 3) at distance 4, where ClosestPoint above gives
  // (3, 3) at distance 5.
  const Row rows[] = {
      {"beside the middle", {{1, 1}, {4, 5}}, {2.5 + 4, 3 - 3}, {2.5, 3}, 5},
      {"before the start: not clamped", {{1, 1}, {4, 5}}, {-2 - 4, -3 + 3}, {-2, -3}, 5},
      {"past the end: not clamped", {{1, 1}, {4, 5}}, {7 + 4, 9 - 3}, {7, 9}, 5},
      {"on the line", {{1, 1}, {4, 5}}, {10, 13}, {10, 13}, 0},
      // A point segment has the direction (1, 0): its line is horizontal.
      {"point segment", {{3, 3}, {3, 3}}, {6, 7}, {6, 3}, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    twVec2d foot;
    EXPECT_NEAR(row.seg.FootPoint(row.p, foot), row.distance, 1e-12);
    EXPECT_TRUE(VecNear(foot, row.foot, 1e-12));
  }
}

}  // namespace
