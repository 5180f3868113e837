/*
 * Checks the rasterising of polygons into one x range per row, the cutting of a triangle's corner
 * by a plane, and mirroring at axis planes. The span tests go through Spans, which runs the
 * rasteriser on a guarded table and returns pairs that compare easily. The clip tests cut the two
 * edges leaving p0 and expect the attributes blended with the same weights as the positions; the
 * cut at an arbitrary plane is also held against the axis version.
 */
#include "GeomTestSupport.h"

#include "twPolygonClip.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// An empty row reads as (32767, -1).
using Span = std::pair<int, int>;
const Span kEmpty{32767, -1};

// Rasterises into a table with two guard rows past `count`, checks that the
// guards are left alone, and returns the first `count` rows.
std::vector<Span> Spans(const std::vector<twVec2f>& points, int count)
{
  // The rows within count get the same odd filling as the guards, so a row the rasteriser forgets
  // to reset shows up as (111, 222) instead of passing for empty.
  std::vector<twPolygonSpan> rows(count + 2, twPolygonSpan{111, 222});
  RasterizePolygonSpans(points.empty() ? nullptr : points.data(), static_cast<int>(points.size()), rows.data(),
                        count);
  for (int i = count; i < count + 2; ++i) {
    EXPECT_EQ(rows[i].min, 111) << "row " << i << " lies past the table";
    EXPECT_EQ(rows[i].max, 222) << "row " << i << " lies past the table";
  }
  std::vector<Span> out;
  for (int i = 0; i < count; ++i)
    out.emplace_back(rows[i].min, rows[i].max);
  return out;
}

TEST(PolygonSpans, RasterisesEdgesRowByRow)
{
  struct Row {
    const char* name;
    std::vector<twVec2f> points;
    int count;
    std::vector<Span> want;
  };
  // x is floored but y is cut toward zero: -1.5 becomes column -2, while y = -0.99 still counts as
  // row 0 and y = -1 is row -1. The part of an edge before row 0 still counts for the
  // interpolation: (0, -3) -> (10, 7) has x = y + 3, so rows 0 to 2 get 3, 4 and 5.
  const Row rows[] = {
      {"no points: every row empty", {}, 3, {kEmpty, kEmpty, kEmpty}},
      {"one point: every row empty", {{1, 1}}, 3, {kEmpty, kEmpty, kEmpty}},
      {"two points: a single edge", {{0, 0}, {3, 3}}, 5, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, kEmpty}},
      // Without the closing edge (0, 4) -> (0, 0) rows 1-3 would hold one x.
      {"three points are closed", {{0, 0}, {4, 4}, {0, 4}}, 6, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, kEmpty}},
      {"four points are closed", {{1, 1}, {5, 1}, {5, 3}, {1, 3}}, 5, {kEmpty, {1, 5}, {1, 5}, {1, 5}, kEmpty}},
      {"edge order does not matter", {{1, 3}, {5, 3}, {5, 1}, {1, 1}}, 5, {kEmpty, {1, 5}, {1, 5}, {1, 5}, kEmpty}},
      {"x is interpolated and floored", {{0.5f, 0.2f}, {3.7f, 3.9f}}, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"downward edge starts from its lower end", {{6, 2}, {0, 0}}, 3, {{0, 0}, {3, 3}, {6, 6}}},
      {"floor goes toward minus infinity", {{-1.5f, 0}, {2.5f, 0.9f}}, 1, {{-2, 2}}},
      {"y between -1 and 0 falls into row 0", {{2, -0.5f}, {6, -0.99f}}, 2, {{2, 6}, kEmpty}},
      {"y = -1 is row -1 and skipped", {{2, -1}, {6, -1}}, 2, {kEmpty, kEmpty}},
      {"an edge from y = -0.5 starts at row 0", {{0, -0.5f}, {0, 2.5f}}, 4, {{0, 0}, {0, 0}, {0, 0}, kEmpty}},
      {"rows outside the table are skipped", {{0, -3}, {10, 7}}, 3, {{3, 3}, {4, 4}, {5, 5}}},
      {"edges past the last row are skipped", {{0, 5}, {4, 9}}, 4, {kEmpty, kEmpty, kEmpty, kEmpty}},
      // Both edges touching the NaN point are dropped; the closing edge stays.
      {"non-finite points are ignored", {{0, 0}, {kNaN, 1}, {2, 2}}, 3, {{0, 0}, {1, 1}, {2, 2}}},
      {"infinite points are ignored", {{0, 0}, {2, kInf}, {2, 2}}, 3, {{0, 0}, {1, 1}, {2, 2}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Spans(row.points, row.count), row.want);
  }
}

TEST(PolygonSpans, LassoOnTheFullScreenTable)
{
  // A diamond lasso on the 2048-row table used for selection.
  const std::vector<twVec2f> lasso = {{100, 10}, {120, 30}, {100, 50}, {80, 30}};
  const std::vector<Span> rows = Spans(lasso, 2048);
  EXPECT_EQ(rows[9], kEmpty);
  EXPECT_EQ(rows[10], Span(100, 100));
  // The sides move one x per row, so ten rows from the corner at y = 10 the span is 100 - 10 to
  // 100 + 10; row 45 lies five rows from the corner at y = 50 and gives 95 to 105.
  EXPECT_EQ(rows[20], Span(90, 110));
  EXPECT_EQ(rows[30], Span(80, 120));
  EXPECT_EQ(rows[45], Span(95, 105));
  EXPECT_EQ(rows[50], Span(100, 100));
  EXPECT_EQ(rows[51], kEmpty);
  EXPECT_EQ(rows[2047], kEmpty);
}

// ------------------------------------------------------ corner cutting

TEST(ClipTriangle, AtAxisPlaneCutsBothEdgesAndInterpolatesAttributes)
{
  // Each corner's attribute is a different unit vector, so a blended result shows the weights
  // directly: x is the share of p1, y that of p2 and z that of p0.
  const twVec3f a0(0, 0, 1), a1(1, 0, 0), a2(0, 1, 0);
  struct Row {
    const char* name;
    twVec3f p0, p1, p2;
    int axis;
    float value;
    twVec3f cut1, cut2;
    twVec3f attr1, attr2;
  };
  // Codes 1 to 3 and 4 to 6 name the same axes here. For x = 1 the edge p0-p1 runs from x = 0 to 4
  // and is cut at s = 1/4, giving (1, 0.5, 0) and the weights 3/4 for p0 and 1/4 for p1; p0-p2
  // runs from 0 to 2 and is cut at its middle.
  const Row rows[] = {
      {"x, code 1", {0, 0, 0}, {4, 2, 0}, {2, 4, 2}, 1, 1, {1, 0.5f, 0}, {1, 2, 1}, {0.25f, 0, 0.75f}, {0, 0.5f, 0.5f}},
      {"x, code 4", {0, 0, 0}, {4, 2, 0}, {2, 4, 2}, 4, 1, {1, 0.5f, 0}, {1, 2, 1}, {0.25f, 0, 0.75f}, {0, 0.5f, 0.5f}},
      {"y, code 2", {0, 4, 0}, {2, 0, 0}, {0, 0, 8}, 2, 3, {0.5f, 3, 0}, {0, 3, 2}, {0.25f, 0, 0.75f}, {0, 0.25f, 0.75f}},
      {"y, code 5", {0, 4, 0}, {2, 0, 0}, {0, 0, 8}, 5, 3, {0.5f, 3, 0}, {0, 3, 2}, {0.25f, 0, 0.75f}, {0, 0.25f, 0.75f}},
      {"z, code 3", {1, 1, -1}, {1, 3, 1}, {3, 1, 3}, 3, 0, {1, 2, 0}, {1.5f, 1, 0}, {0.5f, 0, 0.5f}, {0, 0.25f, 0.75f}},
      {"z, code 6", {1, 1, -1}, {1, 3, 1}, {3, 1, 3}, 6, 0, {1, 2, 0}, {1.5f, 1, 0}, {0.5f, 0, 0.5f}, {0, 0.25f, 0.75f}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    twVec3f cut1, cut2, attr1, attr2;
    ClipTriangleAtAxisPlane(row.p0, row.p1, row.p2, cut1, cut2, a0, a1, a2, attr1, attr2, row.axis, row.value);
    EXPECT_TRUE(VecNear(cut1, row.cut1, 1e-6));
    EXPECT_TRUE(VecNear(cut2, row.cut2, 1e-6));
    EXPECT_TRUE(VecNear(attr1, row.attr1, 1e-6)) << "not renormalised";
    EXPECT_TRUE(VecNear(attr2, row.attr2, 1e-6));
  }
}

TEST(ClipTriangle, AtAxisPlaneLandsExactlyOnThePlane)
{
  // Interpolating 0.05 -> 0.235 at s = (0.1 - 0.05) / 0.185 gives 0.099999994
  // in float; the cut coordinate is set to the plane's value instead.
  twVec3f cut1, cut2, attr1, attr2;
  ClipTriangleAtAxisPlane({0.05f, 0, 0}, {0.235f, 1, 0}, {0.235f, 0, 1}, cut1, cut2, {}, {}, {}, attr1, attr2, 1,
                          0.1f);
  // Compared exactly, since 0.099999994 would pass the 1e-6 tolerance used in the other clip
  // tests.
  EXPECT_EQ(cut1.x, 0.1f);
  EXPECT_EQ(cut2.x, 0.1f);
}

TEST(ClipTriangle, AtAxisPlaneWithUnknownCodeLeavesOutputsAlone)
{
  for (int axis : {0, 7, -1}) {
    SCOPED_TRACE(axis);
    twVec3f cut1(9, 9, 9), cut2(9, 9, 9), attr1(9, 9, 9), attr2(9, 9, 9);
    ClipTriangleAtAxisPlane({0, 0, 0}, {4, 2, 0}, {2, 4, 2}, cut1, cut2, {}, {}, {}, attr1, attr2, axis, 1);
    EXPECT_EQ(cut1, twVec3f(9, 9, 9));
    EXPECT_EQ(cut2, twVec3f(9, 9, 9));
    EXPECT_EQ(attr1, twVec3f(9, 9, 9));
    EXPECT_EQ(attr2, twVec3f(9, 9, 9));
  }
}

TEST(ClipTriangle, AtArbitraryPlane)
{
  const twVec3f a0(0, 0, 1), a1(1, 0, 0), a2(0, 1, 0);
  const twVec3f p0(1, 1, -1), p1(1, 3, 1), p2(3, 1, 3);

  // An axis-aligned plane agrees with the axis cut.
  twVec3f cut1, cut2, attr1, attr2;
  ClipTriangleAtPlane(p0, p1, p2, cut1, cut2, a0, a1, a2, attr1, attr2, twPlane3f({7, -3, 0}, {0, 0, 1}));
  twVec3f axisCut1, axisCut2, axisAttr1, axisAttr2;
  ClipTriangleAtAxisPlane(p0, p1, p2, axisCut1, axisCut2, a0, a1, a2, axisAttr1, axisAttr2, 3, 0);
  EXPECT_TRUE(VecNear(cut1, axisCut1, 1e-6));
  EXPECT_TRUE(VecNear(cut2, axisCut2, 1e-6));
  EXPECT_TRUE(VecNear(attr1, axisAttr1, 1e-6));
  EXPECT_TRUE(VecNear(attr2, axisAttr2, 1e-6));

  // A slanted plane x + y = 3 through the triangle.
  ClipTriangleAtPlane({0, 0, 0}, {4, 0, 0}, {0, 4, 4}, cut1, cut2, a0, a1, a2, attr1, attr2,
                      twPlane3f({1.5f, 1.5f, 0}, {1, 1, 0}));
  // Taking x + y - 3 at the corners gives -3 at p0 and 1 at p1 and p2, so both edges are cut at s
  // = 3/4. The length of the normal (1, 1, 0) cancels out of that ratio.
  EXPECT_TRUE(VecNear(cut1, twVec3f(3, 0, 0), 1e-6));
  EXPECT_TRUE(VecNear(cut2, twVec3f(0, 3, 3), 1e-6));
  EXPECT_TRUE(VecNear(attr1, twVec3f(0.75f, 0, 0.25f), 1e-6));
  EXPECT_TRUE(VecNear(attr2, twVec3f(0, 0.75f, 0.25f), 1e-6));
}

// -------------------------------------------------------------- mirrors

TEST(MirrorAtAxisPlane, PointsAndVectors)
{
  struct Row {
    const char* name;
    int axis;
    twVec3f point, vector;
  };
  // With the plane at 2 a point's coordinate c goes to 2 * 2 - c: 5 to -1, 1 to 3, -2 to 6. A
  // vector has no position, so its component merely changes sign and no plane value is passed.
  const twVec3f p(5, 1, -2);
  const twVec3f v(0.6f, -0.8f, 0.5f);
  // Mirror planes x = 2, y = 2, z = 2.
  const Row rows[] = {
      {"x, code 1", 1, {-1, 1, -2}, {-0.6f, -0.8f, 0.5f}},
      {"y, code 2", 2, {5, 3, -2}, {0.6f, 0.8f, 0.5f}},
      {"z, code 3", 3, {5, 1, 6}, {0.6f, -0.8f, -0.5f}},
      {"x, code 4", 4, {-1, 1, -2}, {-0.6f, -0.8f, 0.5f}},
      {"y, code 5", 5, {5, 3, -2}, {0.6f, 0.8f, 0.5f}},
      {"z, code 6", 6, {5, 1, 6}, {0.6f, -0.8f, -0.5f}},
      {"code 0 is unknown", 0, {0, 0, 0}, {1, 0, 0}},
      {"code 7 is unknown", 7, {0, 0, 0}, {1, 0, 0}},
      {"negative code is unknown", -3, {0, 0, 0}, {1, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Reset to 9s because an unknown code must overwrite the output, with the origin for points
    // and (1, 0, 0) for vectors, unlike the clipping, which leaves its outputs alone.
    twVec3f out(9, 9, 9);
    MirrorPointAtAxisPlane(out, p, row.axis, 2);
    EXPECT_EQ(out, row.point);
    out = {9, 9, 9};
    MirrorVectorAtAxisPlane(out, v, row.axis);
    EXPECT_EQ(out, row.vector);
  }
}

}  // namespace
