// The non-linear deformation (0x2005) through the task manager: tapers,
// bulges, uniform cross scales and stretches along the first axis of a
// frame, read off rungs of a ladder laid along that axis; normals and box
// follow the move; records the task cannot use change nothing.

#include "MeshTaskHost.h"
#include "MeshTaskShapes.h"
#include "PlaneSculptChecks.h"
#include "twPointSet.h"
#include "twTaskDataMeshNonLinearXform.h"
#include "twTaskDataPlaneSculptMesh.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

constexpr float kPositionTolerance = 1e-4f;

// Positions along the axis the rows read.
const std::vector<float> kRungs{-1.0f, 2.5f, 4.0f, 5.0f, 7.5f, 15.0f, 20.0f};
// Cross coordinates of each rung's two vertices: (w, v) and (-w, -v).
constexpr float kW = 1.0f;
constexpr float kV = 0.5f;

// A flat strip across the x axis: rung i has vertices 2i at (x, w, v) and
// 2i + 1 at (x, -w, -v), rung after rung joined by two faces.
MeshShape Ladder(const std::vector<float>& rungs)
{
  MeshShape ladder;
  for (float x : rungs) {
    ladder.points.emplace_back(x, kW, kV);
    ladder.points.emplace_back(x, -kW, -kV);
  }
  for (int i = 0; i + 1 < static_cast<int>(rungs.size()); ++i) {
    const int a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
    ladder.faces.push_back({a, b, c});
    ladder.faces.push_back({b, d, c});
  }
  return ladder;
}

// Where one rung goes: its new position along the axis and the factors of
// its two cross coordinates.
struct Rung {
  float x;
  float to;
  float crossScale1;
  float crossScale2;
};

struct DeformCase {
  const char* name;
  std::function<void(twTaskDataMeshNonLinearXform&)> set;
  std::vector<Rung> rungs;
};

void Taper(twTaskDataMeshNonLinearXform& r, int profile)
{
  r.mode = 1;
  r.profile = profile;
  r.crossScale1 = r.crossScale2 = 2.0f;
  r.zoneLength = 10.0f;
}

const std::vector<DeformCase>& Rows()
{
  static const std::vector<DeformCase> rows{
      {"taper, linear", [](auto& r) { Taper(r, 0); },
       {{5, 5, 1.5f, 1.5f}, {20, 20, 2, 2}, {-1, -1, 1, 1}}},
      {"taper, linear profile", [](auto& r) { Taper(r, 0); },
       {{2.5f, 2.5f, 1.25f, 1.25f}, {7.5f, 7.5f, 1.75f, 1.75f}}},
      {"taper, smooth profile", [](auto& r) { Taper(r, 1); },
       {{2.5f, 2.5f, 1.125f, 1.125f}, {7.5f, 7.5f, 1.875f, 1.875f}}},
      {"taper, quartic profile", [](auto& r) { Taper(r, 2); },
       {{2.5f, 2.5f, 1.12109f, 1.12109f}, {7.5f, 7.5f, 1.80859f, 1.80859f}}},
      {"stretch",
       [](auto& r) {
         r.axialScale = 2.0f;
         r.zoneLength = 10.0f;
       },
       {{4, 8, 1, 1}, {15, 25, 1, 1}, {-1, -1, 1, 1}}},
      {"bulge",
       [](auto& r) {
         Taper(r, 0);
         r.mode = 0;
       },
       {{2.5f, 2.5f, 1.5f, 1.5f}, {5, 5, 2, 2}, {7.5f, 7.5f, 1.5f, 1.5f}, {15, 15, 1, 1}, {-1, -1, 1, 1}}},
      {"uniform cross scale",
       [](auto& r) {
         r.mode = 2;
         r.crossScale1 = 2.0f;
         r.crossScale2 = 3.0f;
         r.zoneLength = 10.0f;
       },
       {{-1, -1, 2, 3}, {5, 5, 2, 3}, {20, 20, 2, 3}}},
      {"taper about a pivot",
       [](auto& r) {
         Taper(r, 0);
         r.pivot = twVec3f(5.0f, 0.0f, 0.0f);
       },
       {{5, 5, 1, 1}, {7.5f, 7.5f, 1.25f, 1.25f}, {-1, -1, 1, 1}, {20, 20, 2, 2}}},
  };
  return rows;
}

class NonLinearXformTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(host.Started()); }

  // A record from the task, filled by `set`, run and released.
  bool Deform(const std::function<void(twTaskDataMeshNonLinearXform&)>& set)
  {
    auto* record = dynamic_cast<twTaskDataMeshNonLinearXform*>(host.NewRecord(twTaskDataMeshNonLinearXform::kTaskId));
    EXPECT_NE(record, nullptr);
    if (!record)
      return false;
    set(*record);
    const bool ok = host.Run(twTaskDataMeshNonLinearXform::kTaskId, record);
    record->Release();
    return ok;
  }

  MeshTaskHost host;
};

TEST_F(NonLinearXformTest, RungsMoveAndScaleAsTheModeAndProfileSay)
{
  for (const DeformCase& row : Rows()) {
    SCOPED_TRACE(row.name);
    host.Clear();
    twTriMesh* mesh = host.AddMesh(1, Ladder(kRungs));
    ASSERT_NE(mesh, nullptr);
    AddFaceNormals(mesh);
    const std::vector<twVec3f> before = MeshTaskHost::Positions(mesh);
    ASSERT_TRUE(Deform(row.set));
    const std::vector<twVec3f> after = MeshTaskHost::Positions(mesh);
    for (const Rung& rung : row.rungs) {
      SCOPED_TRACE(rung.x);
      int i = 0;
      while (i < static_cast<int>(kRungs.size()) && kRungs[i] != rung.x)
        ++i;
      ASSERT_LT(i, static_cast<int>(kRungs.size()));
      const twVec3f expected(rung.to, kW * rung.crossScale1, kV * rung.crossScale2);
      EXPECT_NEAR(after[2 * i].x, expected.x, kPositionTolerance);
      EXPECT_NEAR(after[2 * i].y, expected.y, kPositionTolerance);
      EXPECT_NEAR(after[2 * i].z, expected.z, kPositionTolerance);
      EXPECT_NEAR(after[2 * i + 1].x, expected.x, kPositionTolerance);
      EXPECT_NEAR(after[2 * i + 1].y, -expected.y, kPositionTolerance);
      EXPECT_NEAR(after[2 * i + 1].z, -expected.z, kPositionTolerance);
      // A rung the map leaves alone keeps its bits.
      if (rung.to == rung.x && rung.crossScale1 == 1.0f && rung.crossScale2 == 1.0f) {
        EXPECT_EQ(after[2 * i], before[2 * i]);
        EXPECT_EQ(after[2 * i + 1], before[2 * i + 1]);
      }
    }
    EXPECT_TRUE(NormalsAndBoxUpToDate(mesh));
  }
}

TEST_F(NonLinearXformTest, TheFrameChoosesTheAxis)
{
  // Columns: the axis along world y, the first cross direction along world
  // z, the second along world x.
  twTriMesh* mesh = host.AddMesh(1, MeshShapes::Grid(2));
  ASSERT_NE(mesh, nullptr);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  const twVec3f probe(0.5f, 5.0f, 1.0f);
  vertices->SetPointV(4, &probe);
  ASSERT_TRUE(Deform([](auto& r) {
    Taper(r, 0);
    r.crossScale2 = 3.0f;
    r.frame = twMat4f(0, 0, 1, 0,  //
                      1, 0, 0, 0,  //
                      0, 1, 0, 0,  //
                      0, 0, 0, 1);
  }));
  // u = 5 of L = 10: each cross coordinate gains half of what its scale
  // would give (2 -> 1.5, 3 -> 2).
  const twVec3f moved = *vertices->GetPoint(4);
  EXPECT_NEAR(moved.x, 0.5f * 2.0f, kPositionTolerance);
  EXPECT_NEAR(moved.y, 5.0f, kPositionTolerance);
  EXPECT_NEAR(moved.z, 1.0f * 1.5f, kPositionTolerance);
}

TEST_F(NonLinearXformTest, EveryMeshIsDeformedAndItsNormalsAndBoxFollow)
{
  twTriMesh* selected = host.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 12, 24));
  twTriMesh* other = host.AddMesh(2, MeshTaskShapes::Sphere(1.0f, 12, 24), false);
  ASSERT_NE(selected, nullptr);
  ASSERT_NE(other, nullptr);
  AddFaceNormals(selected);
  AddFaceNormals(other);
  // A narrowing taper from x = -1: the box must shrink, not only grow.
  ASSERT_TRUE(Deform([](auto& r) {
    r.mode = 1;
    r.profile = 0;
    r.crossScale1 = r.crossScale2 = 0.25f;
    r.zoneLength = 2.0f;
    r.pivot = twVec3f(-1.0f, 0.0f, 0.0f);
  }));
  for (twTriMesh* mesh : {selected, other}) {
    twBox3f box;
    mesh->GetBoundingBox(box, 0);
    EXPECT_LT(box.max.y, 0.9f);
    EXPECT_TRUE(NormalsAndBoxUpToDate(mesh));
  }
}

TEST_F(NonLinearXformTest, DefaultsLeaveEveryVertexAlone)
{
  twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 8, 16));
  const MeshImage before = MeshImage::Of(mesh);
  EXPECT_TRUE(Deform([](auto&) {}));
  EXPECT_TRUE(MeshImage::Of(mesh) == before);

  // A new record has the defaults, whatever the default record holds now.
  auto* defaults = dynamic_cast<twTaskDataMeshNonLinearXform*>(
      host.Tasks()->GetDefaultTaskData(twTaskDataMeshNonLinearXform::kTaskId));
  ASSERT_NE(defaults, nullptr);
  defaults->axialScale = 3.0f;
  auto* fresh = dynamic_cast<twTaskDataMeshNonLinearXform*>(host.NewRecord(twTaskDataMeshNonLinearXform::kTaskId));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->axialScale, 1.0f);
  fresh->Release();
  defaults->axialScale = 1.0f;
}

TEST_F(NonLinearXformTest, SingularFramesNonFiniteValuesAndForeignRecordsAreRefused)
{
  twTriMesh* mesh = host.AddMesh(1, Ladder(kRungs));
  ASSERT_NE(mesh, nullptr);
  const MeshImage before = MeshImage::Of(mesh);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<std::function<void(twTaskDataMeshNonLinearXform&)>> refused{
      [](auto& r) {
        Taper(r, 0);
        r.frame = twMat4f(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
      },
      [](auto& r) {
        Taper(r, 0);
        r.frame = twMat4f(1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
      },
      [nan](auto& r) {
        Taper(r, 0);
        r.axialScale = nan;
      },
      [inf](auto& r) {
        Taper(r, 0);
        r.zoneLength = inf;
      },
      [inf](auto& r) {
        Taper(r, 0);
        r.pivot.y = -inf;
      },
      [nan](auto& r) {
        Taper(r, 0);
        r.frame.m[5] = nan;
      },
  };
  for (size_t k = 0; k < refused.size(); ++k) {
    EXPECT_FALSE(Deform(refused[k])) << k;
    EXPECT_TRUE(MeshImage::Of(mesh) == before) << k;
  }
  twTaskData* foreign = host.NewRecord(twTaskDataPlaneSculptMesh::kTaskId);
  ASSERT_NE(foreign, nullptr);
  EXPECT_FALSE(host.Run(twTaskDataMeshNonLinearXform::kTaskId, foreign));
  foreign->Release();
  EXPECT_TRUE(MeshImage::Of(mesh) == before);
}

}  // namespace
