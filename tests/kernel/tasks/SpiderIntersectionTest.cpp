// The spider intersection task (0x2008) through the real task manager on
// the plain kernel host: the legs of a fan of planes through the surface
// normal of a flat grid, where they end, and the requests it refuses.
//
// The grid is MeshShapes::Grid(n) in z = 0, normals up: square k = j n + i
// has faces 2k (a, b, d) and 2k + 1 (a, d, c) for its corners
// a = (i, j), b = (i + 1, j), c = (i, j + 1), d = (i + 1, j + 1).

#include "MeshFixture.h"
#include "TaskHost.h"
#include "TaskTestHelpers.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskData.h"
#include "twTaskDataMeshSpiderIntersection.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"
#include "twXformf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr int kSpider = twTaskDataMeshSpiderIntersection::kTaskId;
using twTypeCode::kMeshes;
constexpr int n = 10;

using SpiderRecord = twTaskDataMeshSpiderIntersection;

double Length(const std::vector<twVec3f>& line, size_t from, size_t to)
{
  double length = 0.0;
  for (size_t i = from; i < to; ++i)
    length += (line[i + 1] - line[i]).Length();
  return length;
}

class SpiderIntersectionTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.Started());
    mesh = host.Meshes()->CreateMesh(0, kMeshes, nullptr, nullptr);
    MeshShapes::Grid(n).WriteTo(*mesh->GetPointSetSlot(0), *mesh->GetTriSet());
    mesh->BuildTopology(1, 0, 100);
    mesh->UpdateNormals(false, false, false);
  }

  // The face point of the upper face of square (i, j) at (i + x, j + y),
  // y > x.
  ConstrainedPointEx Centre(int i, int j, float x, float y)
  {
    ConstrainedPointEx p;
    p.point.kind = 3;
    p.point.meshId = 0;
    p.point.element = 2 * (j * n + i) + 1;
    // Corners a, d, c: x = v, y = v + w.
    const float v = x, w = y - x;
    p.point.face = {1.0f - v - w, v};
    p.position[0] = float(i) + x, p.position[1] = float(j) + y, p.position[2] = 0.0f;
    return p;
  }

  Held<SpiderRecord> Spider(int planeCount, float length, const ConstrainedPointEx& centre)
  {
    auto* record = dynamic_cast<SpiderRecord*>(host.NewRecord(kSpider));
    EXPECT_NE(record, nullptr);
    if (record) {
      record->planeCount = planeCount;
      record->length = length;
      record->centre = centre;
    }
    return Held<SpiderRecord>(record);
  }

  TaskHost host;
  twTriMesh* mesh = nullptr;
};

TEST_F(SpiderIntersectionTest, FourPlanesGiveEightLegsOfTheLengthAtFortyFiveDegreeSteps)
{
  constexpr float length = 2.0f;
  const ConstrainedPointEx centre = Centre(4, 4, 0.3f, 0.55f);
  const twVec3f c(4.3f, 4.55f, 0.0f);
  for (int planes : {1, 4}) {
    SCOPED_TRACE(planes);
    auto record = Spider(planes, length, centre);
    ASSERT_TRUE(host.Run(kSpider, record.get()));
    ASSERT_EQ(record->angles.size(), size_t(planes));
    ASSERT_EQ(record->points.size(), size_t(planes));
    ASSERT_EQ(record->planeCoords.size(), size_t(planes));
    ASSERT_EQ(record->centreIndex.size(), size_t(planes));
    for (int i = 0; i < planes; ++i) {
      SCOPED_TRACE(i);
      const float degrees = 45.0f * float(i);
      EXPECT_FLOAT_EQ(record->angles[size_t(i)], degrees);
      const auto& line = record->points[size_t(i)];
      const auto& coords = record->planeCoords[size_t(i)];
      const size_t mid = size_t(record->centreIndex[size_t(i)]);
      ASSERT_EQ(coords.size(), line.size());
      ASSERT_GT(mid, size_t(0));
      ASSERT_LT(mid + 1, line.size());
      EXPECT_LT((line[mid] - c).Length(), 1e-6f);
      EXPECT_NEAR(Length(line, 0, mid), length, 1e-4);
      EXPECT_NEAR(Length(line, mid, line.size() - 1), length, 1e-4);
      // Both legs run along the plane's direction in the grid, and the
      // plane's v axis is the normal: every point has v = 0.
      const double a = degrees * std::numbers::pi / 180.0;
      const twVec3f direction(float(std::cos(a)), float(std::sin(a)), 0.0f);
      for (size_t k = 0; k < line.size(); ++k) {
        const twVec3f d = line[k] - c;
        EXPECT_LT((d - direction * d.Dot(direction)).Length(), 1e-4f) << k;
        EXPECT_NEAR(line[k].z, 0.0f, 1e-6f);
        EXPECT_NEAR(coords[k].y, 0.0f, 1e-4f);
        EXPECT_NEAR(std::fabs(coords[k].x - coords[mid].x), d.Length(), 1e-4f);
      }
      EXPECT_LT((line.front() - c).Dot(direction) * (line.back() - c).Dot(direction), 0.0f) << "one leg each way";
    }
  }
}

TEST_F(SpiderIntersectionTest, ALegEndsAtTheBoundaryBeforeTheLength)
{
  constexpr float length = 2.0f;
  auto record = Spider(2, length, Centre(0, 4, 0.3f, 0.55f));
  ASSERT_TRUE(host.Run(kSpider, record.get()));
  // Plane 0 runs along x: its leg towards x = 0 stops there after 0.3.
  const auto& line = record->points[0];
  const size_t mid = size_t(record->centreIndex[0]);
  ASSERT_LT(mid + 1, line.size());
  const double first = Length(line, 0, mid), second = Length(line, mid, line.size() - 1);
  EXPECT_NEAR(std::min(first, second), 0.3, 1e-4);
  EXPECT_NEAR(std::max(first, second), length, 1e-4);
  const twVec3f& short_end = first < second ? line.front() : line.back();
  EXPECT_NEAR(short_end.x, 0.0f, 1e-5f);
  // Plane 1 runs along y, clear of the boundary.
  const auto& across = record->points[1];
  const size_t at = size_t(record->centreIndex[1]);
  EXPECT_NEAR(Length(across, 0, at), length, 1e-4);
  EXPECT_NEAR(Length(across, at, across.size() - 1), length, 1e-4);
}

TEST_F(SpiderIntersectionTest, AMovedMeshIsCutInItsOwnCoordinates)
{
  // The walk runs over the mesh's own positions: planes put through the
  // moved centre would miss the plane turned a quarter round.
  twXformf moved;
  moved(0, 3) = 0.5f;
  moved(1, 3) = -0.25f;
  mesh->SetTransform(0, moved.m);
  auto record = Spider(2, 1.0f, Centre(4, 4, 0.3f, 0.55f));
  ASSERT_TRUE(host.Run(kSpider, record.get()));
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const auto& line = record->points[i];
    const size_t mid = size_t(record->centreIndex[i]);
    ASSERT_LT(mid + 1, line.size());
    EXPECT_LT((line[mid] - twVec3f(4.3f, 4.55f, 0.0f)).Length(), 1e-6f);
    EXPECT_NEAR(Length(line, 0, mid), 1.0, 1e-4);
    EXPECT_NEAR(Length(line, mid, line.size() - 1), 1.0, 1e-4);
  }
}

TEST_F(SpiderIntersectionTest, LengthZeroKeepsOneCrossingOnEachSide)
{
  auto record = Spider(3, 0.0f, Centre(4, 4, 0.3f, 0.55f));
  ASSERT_TRUE(host.Run(kSpider, record.get()));
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(record->points[i].size(), size_t(3));
    EXPECT_EQ(record->centreIndex[i], 1);
  }
}

TEST_F(SpiderIntersectionTest, CountsAndCentresItRefusesOrSkips)
{
  const ConstrainedPointEx centre = Centre(4, 4, 0.3f, 0.55f);
  ConstrainedPointEx nowhere = centre;
  nowhere.point.kind = 255;
  ConstrainedPointEx gone = centre;
  gone.point.element = 100000;
  const struct {
    const char* name;
    int planes;
    ConstrainedPointEx centre;
    bool result;
  } cases[] = {
      {"no planes: nothing computed", 0, centre, true},
      {"a negative count", -1, centre, false},
      {"a centre that is no surface point", 3, nowhere, false},
      {"a centre on a face that is not there", 3, gone, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto record = Spider(c.planes, 1.0f, c.centre);
    record->points = {{twVec3f(1.0f, 2.0f, 3.0f)}};
    EXPECT_EQ(host.Run(kSpider, record.get()), c.result);
    if (c.result) {
      EXPECT_TRUE(record->points.empty());
    }
    for (const auto& line : record->points)
      EXPECT_TRUE(line.empty() || c.planes < 0);
  }
  // A record of another task.
  twTaskData* other = host.NewRecord(0xC);
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(host.Run(kSpider, other));
  other->Release();
}

TEST_F(SpiderIntersectionTest, ACopyCarriesEveryList)
{
  auto record = Spider(2, 1.0f, Centre(4, 4, 0.3f, 0.55f));
  record->extra = {twVec3f(1.0f, 2.0f, 3.0f)};
  ASSERT_TRUE(host.Run(kSpider, record.get()));
  twTaskData* copy = host.NewRecord(kSpider);
  host.Tasks()->CopyTaskData(kSpider, record.get(), copy);
  auto* typed = dynamic_cast<SpiderRecord*>(copy);
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->planeCount, 2);
  EXPECT_EQ(typed->angles, record->angles);
  EXPECT_EQ(typed->centreIndex, record->centreIndex);
  EXPECT_EQ(typed->extra.size(), size_t(1));
  ASSERT_EQ(typed->points.size(), record->points.size());
  for (size_t i = 0; i < typed->points.size(); ++i) {
    EXPECT_EQ(typed->points[i].size(), record->points[i].size());
    EXPECT_EQ(typed->planeCoords[i].size(), record->planeCoords[i].size());
  }
  copy->Release();
}

}  // namespace
