#include "FakeKernel.h"
#include "GeomTestSupport.h"
#include "twBlockPool.h"
#include "twPackedNormal.h"
#include "twPointSetImpl.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using twTypeCode::kPointSets;

// A scan point: its raster place and its position.
struct GridPoint {
  int column;
  int row;
  twVec3f position;
};

class PointSetGridTest : public ::testing::Test {
protected:
  // Points with their raster place in attribute 39 (row high, column low),
  // or 40 (swapped) when `swapped`.
  twPointSetImpl& MakeGrid(const std::vector<GridPoint>& points, int columns, int rows, bool swapped = false)
  {
    sets_.push_back(std::make_unique<twPointSetImpl>(&kernel.app, kPointSets, kPointSets));
    twPointSetImpl& set = *sets_.back();
    set.CreateAttribute(27);
    const int id = swapped ? 40 : 39;
    set.CreateAttribute(id);
    set.SetGridColumns(columns);
    set.SetGridRows(rows);
    for (const GridPoint& g : points) {
      const int i = set.AddElement();
      set.SetPointV(i, &g.position);
      set.SetValueLong(id, i, swapped ? (g.column << 16) | g.row : (g.row << 16) | g.column);
    }
    return set;
  }
  twPointSetImpl& MakeEmpty()
  {
    sets_.push_back(std::make_unique<twPointSetImpl>(&kernel.app, kPointSets, kPointSets));
    return *sets_.back();
  }
  // A 3 x 3 raster with unit spacing in x (columns) and y (rows) and the
  // given depths, row by row.
  twPointSetImpl& MakeThreeByThree(const std::array<float, 9>& z)
  {
    std::vector<GridPoint> points;
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 3; ++column)
        points.push_back({column, row, {float(column), float(row), z[row * 3 + column]}});
    return MakeGrid(points, 3, 3);
  }

  FakeKernel kernel;

private:
  std::vector<std::unique_ptr<twPointSetImpl>> sets_;
};

// --- Grid index -----------------------------------------------------------------------

TEST_F(PointSetGridTest, GridIndexScalesByTheStepCode)
{
  struct Case {
    const char* name;
    int rows, step, i, j, want;
  };
  const Case cases[] = {
      {"plain", 10, 0, 2, 3, 23},
      {"step code 2", 10, 2, 2, 3, 92},
      {"step code 10", 4, 10, 1, 1, 5 * 1024},
  };
  twPointSetImpl& set = MakeEmpty();
  for (const Case& c : cases) {
    set.SetGridRows(c.rows);
    set.SetGridStep(c.step);
    EXPECT_EQ(set.GridIndex(c.i, c.j), c.want) << c.name;
  }
}

TEST_F(PointSetGridTest, GridPointReadsThePointAtTheGridIndex)
{
  std::vector<GridPoint> points;
  for (int k = 0; k < 8; ++k)
    points.push_back({k, 0, {float(k), 0, 0}});
  twPointSetImpl& set = MakeGrid(points, 8, 2);
  EXPECT_EQ(*set.GetGridPoint(2, 3), twVec3f(7, 0, 0));
  const twVec3f ignored(9, 9, 9);
  set.SetGridPoint(2, 3, &ignored);
  EXPECT_EQ(*set.GetPoint(7), twVec3f(7, 0, 0));
}

TEST_F(PointSetGridTest, GridIndexMapWidensTheCallersBounds)
{
  for (bool swapped : {false, true}) {
    twPointSetImpl& set = MakeGrid({{4, 2, {}}, {5, 2, {}}, {4, 7, {}}, {4, 7, {}}}, 10, 10, swapped);
    set.DeleteElement(1);
    std::map<int, int> grid;
    int minColumn = 0xffff, maxColumn = -1, minRow = 0xffff, maxRow = -1;
    ASSERT_TRUE(set.BuildGridIndex(grid, minColumn, maxColumn, minRow, maxRow));
    // The deleted point is left out; the later of two points on one place wins.
    EXPECT_EQ(grid, (std::map<int, int>{{24, 0}, {74, 3}})) << swapped;
    EXPECT_EQ(minColumn, 4);
    EXPECT_EQ(maxColumn, 4);
    EXPECT_EQ(minRow, 2);
    EXPECT_EQ(maxRow, 7);
    // Bounds already wider stay.
    minColumn = 0;
    maxRow = 100;
    set.BuildGridIndex(grid, minColumn, maxColumn, minRow, maxRow);
    EXPECT_EQ(minColumn, 0);
    EXPECT_EQ(maxRow, 100);
  }
  std::map<int, int> grid;
  int a = 0, b = 0, c = 0, d = 0;
  EXPECT_FALSE(MakeEmpty().BuildGridIndex(grid, a, b, c, d));
}

// --- Smoothing ---------------------------------------------------------------------------

TEST_F(PointSetGridTest, SmoothingMovesOnlyTheCentreOfAThreeByThreeGrid)
{
  // Row 1 runs at depths 0.03, 0.12, 0.06; column 1 at 0, (centre), 0.03.
  twPointSetImpl& set = MakeThreeByThree({0, 0, 0, 0.03f, 0.12f, 0.06f, 0, 0.03f, 0});
  const std::vector<twVec3f> before = [&] {
    std::vector<twVec3f> v;
    for (int i = 0; i < 9; ++i)
      v.push_back(*set.GetPoint(i));
    return v;
  }();
  EXPECT_TRUE(set.SmoothScanGrid(1, 1.0f, 1.0f, 0));

  // Rows first: (0.03 + 0.06 + 0.12) / 3 = 0.07; then the column sees it:
  // (0 + 0.03 + 0.07) / 3.
  const float afterRow = (0.03f + 0.06f + 0.12f) / 3.0f;
  const twVec3f centre = *set.GetPoint(4);
  EXPECT_NEAR(centre.z, (0.0f + 0.03f + afterRow) / 3.0f, 1e-6);
  EXPECT_EQ(centre.x, 1.0f);
  EXPECT_EQ(centre.y, 1.0f);
  for (int i = 0; i < 9; ++i) {
    if (i != 4) {
      EXPECT_EQ(*set.GetPoint(i), before[i]) << i;
    }
  }
}

TEST_F(PointSetGridTest, SmoothingLeavesFoldsAndNegligibleWeightsAlone)
{
  twPointSetImpl& bumpy = MakeThreeByThree({0, 0, 0, 0.03f, 0.12f, 0.06f, 0, 0.03f, 0});
  EXPECT_TRUE(bumpy.SmoothScanGrid(3, 10001.0f, 0.0f, 0));  // f = 1/10001 <= 0.0001
  EXPECT_EQ(bumpy.GetPoint(4)->z, 0.12f);

  // Every grid line through the centre bends by 90 degrees.
  std::vector<GridPoint> folded = {
      {0, 0, {0, 0, 0}}, {2, 0, {2, 0, 0}}, {0, 2, {0, 2, 0}}, {2, 2, {2, 2, 0}},
      {1, 1, {1, 1, 0}},
      {0, 1, {0, 1, 0}},   // left: along x
      {2, 1, {1, 1, 1}},   // right: straight up
      {1, 0, {1, 0, 0}},   // above: along y
      {1, 2, {1, 1, -1}},  // below: straight down
  };
  twPointSetImpl& fold = MakeGrid(folded, 3, 3);
  EXPECT_TRUE(fold.SmoothScanGrid(1, 1.0f, 1.0f, 0));
  EXPECT_EQ(*fold.GetPoint(4), twVec3f(1, 1, 0));
}

TEST_F(PointSetGridTest, SmoothingTreatsAStraightDiagonalAsStraight)
{
  // Collinear points along a direction whose unit vectors dot to just
  // above 1 in float; the row is smoothed, the missing column neighbours
  // keep the column pass out.
  const twVec3f dir(0.1f, 23 * 0.1f, 0.3f);
  ASSERT_GT(dir.Normalized().Dot((dir * 3.0f - dir).Normalized()), 1.0f);
  twPointSetImpl& set = MakeGrid({{0, 0, {5, 5, 5}}, {2, 2, {6, 6, 6}}, {0, 1, {0, 0, 0}}, {1, 1, dir},
                                  {2, 1, dir * 3.0f}},
                                 3, 3);
  EXPECT_TRUE(set.SmoothScanGrid(1, 1.0f, 1.0f, 0));
  const twVec3f centre = *set.GetPoint(3);
  EXPECT_NEAR(centre.z, (0.0f + 0.9f + 0.3f) / 3.0f, 1e-6);
  EXPECT_EQ(centre.x, dir.x);
  EXPECT_EQ(centre.y, dir.y);
}

// --- Grid normals ----------------------------------------------------------------------------

// A flat 2 x 2 raster in z = 0: A (0, 0), B (0, 1), C (1, 1), D (1, 0) as
// (column, row) and as position.
std::vector<GridPoint> FlatSquare()
{
  return {{0, 0, {0, 0, 0}}, {0, 1, {0, 1, 0}}, {1, 1, {1, 1, 0}}, {1, 0, {1, 0, 0}}};
}

TEST_F(PointSetGridTest, FlatSquareNormalsAndTolerance)
{
  struct Case {
    const char* name;
    bool flip;
    twVec3f want;
  };
  for (const Case& c : {Case{"plain", false, {0, 0, -1}}, Case{"flipped", true, {0, 0, 1}}}) {
    twPointSetImpl& set = MakeGrid(FlatSquare(), 2, 2);
    // A stale normal, on a point outside the raster too, must not survive.
    const int outside = set.AddElement();
    set.SetValueLong(39, outside, (5 << 16) | 5);
    set.CreateAttribute(58);
    for (int i = 0; i < 5; ++i)
      set.SetValueVec3f(58, i, twVec3f(5, 5, 5));

    EXPECT_TRUE(set.ComputeGridNormals(58, c.flip)) << c.name;
    for (int i = 0; i < 4; ++i)
      EXPECT_TRUE(VecNear(set.GetNormal(i, 0), c.want, 1e-6)) << c.name << " " << i;
    EXPECT_EQ(set.GetNormal(outside, 0), twVec3f(0, 0, 0)) << c.name;
    // Edges 1, 1 and 1.414 in each of the two triangles.
    EXPECT_NEAR(set.GetTolerance(), (2.0 + std::sqrt(2.0)) / 3.0, 1e-6) << c.name;
  }
}

TEST_F(PointSetGridTest, GridNormalsIntoPackedNormals)
{
  twPointSetImpl& set = MakeGrid(FlatSquare(), 2, 2);
  EXPECT_TRUE(set.ComputeGridNormals(35, false));
  EXPECT_TRUE(set.HasAttribute(35));
  EXPECT_FALSE(set.HasAttribute(58));
  EXPECT_EQ(static_cast<uint32_t>(set.GetValueLong(35, 2)), PackUnitNormal({0, 0, -1}));
}

TEST_F(PointSetGridTest, RingGridsCloseTheirRows)
{
  // Four columns around the z axis, two rows: a square tube.
  const twVec3f corners[] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
  std::vector<GridPoint> points;
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 4; ++column)
      points.push_back({column, row, corners[column] + twVec3f(0, 0, float(row))});
  // Every triangle faces the axis.  Point 0 gets one triangle of the cell
  // towards column 1 and, in a ring, both triangles of the cell from
  // column 3.
  struct Case {
    const char* name;
    int kind;
    twVec3f want;
  };
  const Case cases[] = {{"ring", 2, twVec3f(-3, 1, 0).Normalized()}, {"open", 0, twVec3f(-1, -1, 0).Normalized()}};
  for (const Case& c : cases) {
    twPointSetImpl& set = MakeGrid(points, 4, 2);
    set.SetGridKind(c.kind);
    ASSERT_TRUE(set.ComputeGridNormals(58, false)) << c.name;
    EXPECT_TRUE(VecNear(set.GetNormal(0, 0), c.want, 1e-6)) << c.name;
  }
}

TEST_F(PointSetGridTest, GridNormalsNeedAGrid)
{
  twPointSetImpl& other = MakeGrid(FlatSquare(), 2, 2);
  other.SetGridKind(1);
  EXPECT_FALSE(other.ComputeGridNormals(58, false));
  EXPECT_FALSE(other.HasAttribute(58));
  EXPECT_EQ(other.GetGridKind(), 1);

  twPointSetImpl& unsized = MakeGrid(FlatSquare(), -1, 2);
  EXPECT_FALSE(unsized.ComputeGridNormals(58, false));
  EXPECT_EQ(unsized.GetGridKind(), -1);
  EXPECT_FALSE(unsized.HasAttribute(58));

  twPointSetImpl& lost = MakeGrid(FlatSquare(), 2, 2);
  lost.DeleteAttribute(39);
  lost.SetName(L"scan");
  lost.SetDescription(L"left wing");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(lost.ComputeGridNormals(58, false));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning, point cloud scan (left wing) lost grid info\n");
  EXPECT_FALSE(lost.HasAttribute(58));
}

// --- Per-point lists ------------------------------------------------------------------------

TEST(PointSetListsTest, ListRecordsStartEmptyWithRoomForTen)
{
  FakeKernel kernel;
  twPointSetImpl set(&kernel.app, kPointSets, kPointSets);
  EXPECT_EQ(set.GetListRecord(0), nullptr);
  ASSERT_TRUE(set.CreateAttribute(72));
  twPointListRecord* first = set.GetListRecord(0);
  twPointListRecord* second = set.GetListRecord(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->capacity, 10);
  EXPECT_EQ(first->count, 0);
  EXPECT_NE(first->pool, nullptr);
  // Each list has its own 10 integers.
  EXPECT_EQ(second->data, first->data + 10);

  // Creating the store again starts over.
  first->count = 3;
  ASSERT_TRUE(set.CreateAttribute(72));
  EXPECT_EQ(set.GetListRecord(0)->count, 0);

  EXPECT_TRUE(set.DeleteAttribute(72));
  EXPECT_EQ(set.GetListRecord(0), nullptr);
}

TEST(PointSetListsTest, ListRecordsPastTheFirstChunkComeFromANewChunk)
{
  FakeKernel kernel;
  twPointSetImpl set(&kernel.app, kPointSets, kPointSets);
  ASSERT_TRUE(set.CreateAttribute(72));  // capacity 1024: one chunk of 1024
  set.Reserve(2048);

  twPointListRecord* chunkStart = set.GetListRecord(1024);
  twPointListRecord* record = set.GetListRecord(1500);
  ASSERT_NE(chunkStart, nullptr);
  // One chunk of max(10000, 2048 - 1024) records: 1024 .. 11023.
  EXPECT_EQ(record - chunkStart, 476);
  EXPECT_EQ(set.GetListRecord(11023) - chunkStart, 9999);
  EXPECT_EQ(set.GetListRecord(1500), record);
  EXPECT_EQ(record->capacity, 10);
  // The first chunk still answers for its points.
  EXPECT_EQ(set.GetListRecord(1023) + 1, set.GetListRecord(0) + 1024);
  // 11024 lists of 40 bytes fill one pool block of 400000 and part of a second.
  EXPECT_EQ(record->pool->GetNumBlocks(), 2u);
  EXPECT_EQ(record->pool, set.GetListRecord(0)->pool);
}

TEST(PointSetListsTest, BlockPoolHandsOutPiecesFrontToBackAcrossBlocks)
{
  twBlockPool pool(100);
  auto* a = static_cast<unsigned char*>(pool.Take(40));
  auto* b = static_cast<unsigned char*>(pool.Take(40));
  EXPECT_EQ(b, a + 40);
  EXPECT_EQ(pool.GetUsed(), 80u);
  auto* c = static_cast<unsigned char*>(pool.Take(40));  // 120 > 100: next block
  EXPECT_EQ(pool.GetNumBlocks(), 2u);
  EXPECT_EQ(pool.GetUsed(), 40u);
  EXPECT_NE(c, nullptr);
  EXPECT_NE(pool.Take(60), nullptr);  // exactly fills the second block
  EXPECT_EQ(pool.GetNumBlocks(), 2u);

  // A piece larger than a block cannot be had, and nothing moves.
  EXPECT_EQ(pool.Take(101), nullptr);
  EXPECT_EQ(pool.GetUsed(), 100u);

  pool.FreeAll();
  EXPECT_EQ(pool.GetNumBlocks(), 0u);
  EXPECT_NE(pool.Take(10), nullptr);
  EXPECT_EQ(pool.GetNumBlocks(), 1u);
}

// --- Groups, slices, layer tables, clip planes ---------------------------------------------

class PointSetTablesTest : public ::testing::Test {
protected:
  PointSetTablesTest() : set(&kernel.app, kPointSets, kPointSets)
  {
    set.CreateAttribute(27);
    set.CreateAttribute(58);
    for (int i = 0; i < 4; ++i) {
      set.AddElement();
      set.SetPointXYZ(i, float(i), 0, 0);
      const twVec3f n(0, 0, float(i));
      set.SetNormal(i, &n);
    }
  }
  FakeKernel kernel;
  twPointSetImpl set;
};

TEST_F(PointSetTablesTest, Groups)
{
  const std::vector<int> five = {1, 2}, two = {0}, three = {3};
  set.SetGroup(5, &five);
  set.SetGroup(2, &two);
  set.SetGroup(3, &three);
  EXPECT_EQ(set.GetNumGroups(), 3);
  EXPECT_EQ(set.GetGroupKeys(), (std::vector<int>{2, 3, 5}));
  set.RemoveGroup(3);
  set.RemoveGroup(99);
  EXPECT_EQ(set.GetGroupKeys(), (std::vector<int>{2, 5}));
  EXPECT_EQ(set.GetGroup(5), five);
  EXPECT_TRUE(set.GetGroup(4).empty());

  EXPECT_EQ(set.GetGroupPoints(-1), (std::vector<twVec3f>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
  EXPECT_EQ(set.GetGroupPoints(5), (std::vector<twVec3f>{{1, 0, 0}, {2, 0, 0}}));
  EXPECT_EQ(set.GetGroupNormals(5), (std::vector<twVec3f>{{0, 0, 1}, {0, 0, 2}}));
  EXPECT_TRUE(set.GetGroupPoints(7).empty());

  // The group keeps its own copy.
  std::vector<int> replaced = {3};
  set.SetGroup(5, &replaced);
  replaced.push_back(0);
  EXPECT_EQ(set.GetGroup(5), (std::vector<int>{3}));
}

TEST_F(PointSetTablesTest, Slices)
{
  set.SetNumSlices(3);
  ASSERT_EQ(set.GetNumSlices(), 3);
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(set.GetSliceLevel(s), 0.0f);
    EXPECT_TRUE(set.GetSlicePoints(s)->empty());
  }
  set.SetSliceLevel(1, 2.5f);
  set.AddSlicePoint(1, 3);
  set.AddSlicePoint(1, 0);
  set.SetNumSlices(3);
  EXPECT_EQ(set.GetSliceLevel(1), 2.5f);
  EXPECT_EQ(*set.GetSlicePoints(1), (std::vector<int>{3, 0}));

  set.SetNumSlices(2);
  EXPECT_EQ(set.GetNumSlices(), 2);
  EXPECT_EQ(set.GetSliceLevel(1), 2.5f);
  set.ClearSlices();
  EXPECT_EQ(set.GetNumSlices(), 0);
}

TEST_F(PointSetTablesTest, LayerTableDefaults)
{
  EXPECT_EQ(set.GetLayerValue(353), 0);
  EXPECT_EQ(set.GetLayerAuxId(353), -1);
  EXPECT_EQ(set.GetLayerTextureId(353), -1);
  EXPECT_EQ(set.GetLayerRange(353), (std::array<float, 4>{0, 0, 1, 1}));
  float* scale = set.GetLayerScale(353);
  EXPECT_EQ(scale[0], 1.0f);
  EXPECT_EQ(scale[1], 1.0f);
  float* offset = set.GetLayerOffset(353);
  EXPECT_EQ(offset[0], 0.0f);
  EXPECT_EQ(offset[1], 0.0f);

  // The stored defaults are the layer's own values from now on.
  scale[0] = 4.0f;
  EXPECT_EQ(set.GetLayerScale(353)[0], 4.0f);

  const float range[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  set.SetLayerRange(353, range);
  set.SetLayerValue(353, 2);
  set.SetLayerAuxId(353, 6);
  set.SetLayerTextureId(353, 11);
  EXPECT_EQ(set.GetLayerRange(353), (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(set.GetLayerValue(353), 2);
  EXPECT_EQ(set.GetLayerAuxId(353), 6);
  EXPECT_EQ(set.GetLayerTextureId(353), 11);
  EXPECT_EQ(set.GetLayerTextureId(354), -1);
}

TEST_F(PointSetTablesTest, ScaledUvAppliesScaleThenOffset)
{
  ASSERT_TRUE(set.CreateAttribute(352));
  ASSERT_TRUE(set.CreateAttribute(353));
  set.SetValueVec2f(352, 1, twVec2f(1, 1));
  set.SetValueVec2f(353, 1, twVec2f(1, 1));
  const float scale[2] = {2, 3}, offset[2] = {0.5f, 0};
  set.SetLayerScale(352, scale);
  set.SetLayerOffset(352, offset);
  EXPECT_EQ(set.GetScaledUV(352, 1), twVec2f(2.5f, 3));
  // A layer without tables reads as stored, and reading gives it none.
  EXPECT_EQ(set.GetScaledUV(353, 1), twVec2f(1, 1));
  set.SetLayerOffset(353, offset);
  EXPECT_EQ(set.GetScaledUV(353, 1), twVec2f(1.5f, 1));
}

TEST_F(PointSetTablesTest, ClipPlanes)
{
  twPlane3d a, b, c;
  a.origin = {1, 0, 0};
  b.origin = {2, 0, 0};
  c.origin = {3, 0, 0};
  EXPECT_EQ(set.AddClipPlane(10, &a), 0);
  EXPECT_EQ(set.AddClipPlane(20, &b), 1);
  EXPECT_EQ(set.AddClipPlane(30, &c), 2);
  EXPECT_EQ(set.GetNumClipPlanes(), 3);
  EXPECT_EQ(set.SetClipPlane(1, 25, &c), 1);
  EXPECT_EQ(set.GetClipPlaneId(1), 25);
  EXPECT_EQ(set.GetClipPlane(1).origin, twVec3d(3, 0, 0));
  EXPECT_EQ(set.GetClipPlaneId(0), 10);
  EXPECT_EQ(set.GetClipPlane(0), a);
}

}  // namespace
