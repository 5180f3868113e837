// The corner clipping and the bridging of holes, on bowls: a flat ring of
// faces between an inner loop (the hole, vertices 0 .. n-1 in loop order)
// and an outer ring closed by a cone, so the inner loop is the mesh's only
// hole.  Every mesh an edit leaves passes the topology checker.

#include "MeshFixture.h"
#include "MeshTopologyChecker.h"
#include "theLaplacianSmoothFunc.h"
#include "twFillHoleByEarClippingAndBridgeFunc.h"
#include "twFillHoleByEarClippingFunc.h"
#include "twHole.h"
#include "twPointSet.h"
#include "twTaskDataMeshHoleBridge.h"
#include "twTaskMgr.h"
#include "twTriSetImpl.h"
#include "twTypeCodes.h"
#include "tools/FakeToolKernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using twTypeCode::kMeshes;
constexpr int kSelectedHoles = 29;

MeshShape Bowl(const std::vector<twVec3f>& loop)
{
  const int n = static_cast<int>(loop.size());
  MeshShape shape;
  shape.points = loop;
  for (int i = 0; i < n; ++i) {
    const double a = 2.0 * std::numbers::pi * i / n;
    shape.points.emplace_back(static_cast<float>(3.0 * std::cos(a)), static_cast<float>(3.0 * std::sin(a)), 0.0f);
  }
  const int apex = 2 * n;
  shape.points.emplace_back(0.0f, 0.0f, -3.0f);
  for (int i = 0; i < n; ++i) {
    const int next = (i + 1) % n;
    shape.faces.push_back({i, n + i, n + next});
    shape.faces.push_back({i, n + next, next});
    shape.faces.push_back({n + next, n + i, apex});
  }
  return shape;
}

// A regular polygon of radius 1 in z = 0, counter-clockwise; `pulled`
// corners sit at radius 0.3 instead.
std::vector<twVec3f> Polygon(int n, const std::vector<int>& pulled = {})
{
  std::vector<twVec3f> loop;
  for (int i = 0; i < n; ++i) {
    const double a = 2.0 * std::numbers::pi * i / n;
    const double r = std::find(pulled.begin(), pulled.end(), i) != pulled.end() ? 0.3 : 1.0;
    loop.emplace_back(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)), 0.0f);
  }
  return loop;
}

// Corner 5 at radius 0.3 and corner 41 at 0.1.
std::vector<twVec3f> Polygon60()
{
  std::vector<twVec3f> loop = Polygon(60);
  loop[5] = loop[5] * 0.3f;
  loop[41] = loop[41] * 0.1f;
  return loop;
}

// A task manager that hands out bridge records and notes the bridge runs
// without doing them (but for what onRun does in their place).
class BridgeSpy : public tool_fakes::FakeTaskMgr {
public:
  struct Bridge {
    int opCode, meshIndex, holeA, vertexA, vertexB;
    bool selectNewHoles, fillAfterBridge;
  };
  std::vector<Bridge> bridges;
  std::function<void()> onRun;

  bool RunTask(int, twTaskData*) override { return false; }
  bool RunTaskDirect(int taskId, twTaskData* data) override
  {
    auto* r = dynamic_cast<twTaskDataMeshHoleBridge*>(data);
    if (taskId != twTaskDataMeshHoleBridge::kTaskId || !r)
      return false;
    bridges.push_back({r->opCode, r->meshIndex, r->holeA, r->vertexA, r->vertexB, r->selectNewHoles,
                    r->fillAfterBridge});
    if (onRun)
      onRun();
    return true;
  }
  twTaskData* CreateTaskData(int taskId) override
  {
    return taskId == twTaskDataMeshHoleBridge::kTaskId ? new twTaskDataMeshHoleBridge : nullptr;
  }
};

class AppWithBridge : public FakeApp {
public:
  BridgeSpy tasks;
  twTaskMgr* GetTaskMgr() override { return &tasks; }
};

class HoleClippingTest : public ::testing::Test {
protected:
  void MakeBowl(const std::vector<twVec3f>& loop)
  {
    mesh = kernel.Make(Bowl(loop));
    ASSERT_TRUE(CheckTopology(*mesh));
    ASSERT_EQ(mesh->GetTriSet()->GetNumHoles(), 1);
    hole = static_cast<int>(mesh->FaceSet()->Holes().begin()->first);
    mesh->GetTriSet()->SelectHole(hole);
  }

  int Sides() const
  {
    const twHole* record = mesh->GetTriSet()->GetHole(hole);
    return record ? static_cast<int>(record->vertices.size()) : 0;
  }

  int LiveFaces()
  {
    twTriSet* faces = mesh->GetTriSet();
    int live = 0;
    for (int f = 0; f < faces->GetNumElements(); ++f)
      live += faces->IsElementUsed(f) ? 1 : 0;
    return live;
  }

  std::vector<twVec3f> Positions()
  {
    std::vector<twVec3f> out;
    for (int v = 0; v < mesh->VertexSet()->GetNumElements(); ++v)
      out.push_back(*mesh->VertexSet()->GetPoint(v));
    return out;
  }

  void Walk(twFaceFunc& f, twApp* app)
  {
    f.app = app;
    EXPECT_TRUE(mesh->ForEachHole(&f, kSelectedHoles, kMeshes, nullptr, 1));
  }

  MeshKernel kernel;
  std::unique_ptr<twTriMeshImpl> mesh;
  int hole = 0;
};

TEST_F(HoleClippingTest, ThreeSidesAreDeselectedAndFilledWithOneFace)
{
  MakeBowl(Polygon(3));
  const int faces = LiveFaces();
  twFillHoleByEarClippingFunc clip(90.0f, 165.0f, true, true, true);
  Walk(clip, &kernel.app);
  EXPECT_EQ(mesh->GetTriSet()->GetNumHoles(), 0);
  EXPECT_EQ(mesh->GetTriSet()->GetNumSelectedHoles(), 0);
  EXPECT_EQ(LiveFaces(), faces + 1);
  EXPECT_EQ(clip.GetLastAttemptCount(), 1);
  EXPECT_TRUE(CheckTopology(*mesh));
}

TEST_F(HoleClippingTest, ClosesARegularHoleBelowTheFillAngle)
{
  MakeBowl(Polygon(12));  // corners of 150 degrees
  twFillHoleByEarClippingFunc clip(90.0f, 165.0f, true, false, false);
  Walk(clip, &kernel.app);
  EXPECT_EQ(mesh->GetTriSet()->GetNumHoles(), 0);
  EXPECT_EQ(mesh->GetTriSet()->GetNumSelectedHoles(), 0);
  EXPECT_EQ(clip.GetNumRefusedHoles(), 0);
  EXPECT_TRUE(CheckTopology(*mesh));
}

// Corners all at or above fillAngle end each attempt at once; the retry
// smooths the surroundings, at most five attempts in all, and never for a
// hole of 25 sides or more.
TEST_F(HoleClippingTest, NoCornerBelowTheFillAngleBoundsTheAttempts)
{
  struct Row {
    std::string name;
    int sides;
    float fillAngle;
    bool retryNoCorner;
    int attempts;
  };
  const Row rows[] = {
      {"20 sides of 162 degrees, retried", 20, 120.0f, true, 5},
      {"20 sides without the retry", 20, 120.0f, false, 1},
      {"25 sides of 165.6 degrees are not retried", 25, 165.0f, true, 1},
  };
  for (const Row& row : rows) {
    MakeBowl(Polygon(row.sides));
    const std::vector<twVec3f> before = Positions();
    twFillHoleByEarClippingFunc clip(90.0f, row.fillAngle, true, true, row.retryNoCorner);
    Walk(clip, &kernel.app);
    EXPECT_EQ(Positions() != before, row.attempts > 1) << row.name << ": smoothed only for a retry";
    EXPECT_EQ(clip.GetLastAttemptCount(), row.attempts) << row.name;
    EXPECT_EQ(Sides(), row.sides) << row.name;
    EXPECT_TRUE(mesh->GetTriSet()->IsHoleSelected(hole)) << row.name;
    EXPECT_TRUE(CheckTopology(*mesh)) << row.name;
  }
}

// A spike face on the rim of an octagonal hole: its tip is the only corner
// below 30 degrees, and its ear would be the spike face again, which the
// mesh refuses round after round.  The attempt ends as stalled; without
// the retry the hole is left as it was.
TEST_F(HoleClippingTest, AClippingThatMakesNoProgressEndsAsStalled)
{
  MeshShape shape = Bowl(Polygon(8));
  const int tip = static_cast<int>(shape.points.size());
  shape.points.emplace_back(-2.0f, -1.0f, 0.0f);
  shape.faces.push_back({0, 1, tip});
  mesh = kernel.Make(shape);
  ASSERT_TRUE(CheckTopology(*mesh));
  ASSERT_EQ(mesh->GetTriSet()->GetNumHoles(), 1);
  hole = static_cast<int>(mesh->FaceSet()->Holes().begin()->first);
  mesh->GetTriSet()->SelectHole(hole);
  ASSERT_EQ(Sides(), 9);
  const std::vector<twVec3f> before = Positions();
  const int faces = LiveFaces();

  twFillHoleByEarClippingFunc clip(30.0f, 40.0f, false, false, true);
  Walk(clip, &kernel.app);
  EXPECT_EQ(clip.GetLastAttemptCount(), 1);
  EXPECT_EQ(Sides(), 9);
  EXPECT_EQ(LiveFaces(), faces);
  EXPECT_EQ(Positions(), before);
  EXPECT_TRUE(mesh->GetTriSet()->IsHoleSelected(hole));
  EXPECT_TRUE(CheckTopology(*mesh));
}

// Holes no fill can close soundly are left exactly as they were.
TEST_F(HoleClippingTest, LeavesUnsoundHolesAsTheyWere)
{
  struct Row {
    std::string name;
    std::vector<twVec3f> loop;
  };
  const Row rows[] = {
      {"three collinear corners", {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}}},
      {"a slit out and back", {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0, 0, 0}}},
  };
  for (const Row& row : rows) {
    MakeBowl(row.loop);
    const std::vector<twVec3f> before = Positions();
    const int faces = LiveFaces();
    twFillHoleByEarClippingAndBridgeFunc clip(90.0f, 165.0f, true, true, true);
    Walk(clip, &kernel.app);
    EXPECT_EQ(clip.GetNumRefusedHoles(), 1) << row.name;
    EXPECT_EQ(Sides(), static_cast<int>(row.loop.size())) << row.name;
    EXPECT_EQ(LiveFaces(), faces) << row.name;
    EXPECT_EQ(Positions(), before) << row.name;
    EXPECT_TRUE(mesh->GetTriSet()->IsHoleSelected(hole)) << row.name;
  }

  twHole twice;
  twice.vertices = {0, 1, 2, 1};
  twice.faces = {0, 1, 2, 3};
  MakeBowl(Polygon(4));
  EXPECT_FALSE(twFillHoleByEarClippingFunc::CanCloseSoundly(twice, *mesh->VertexSet()));
  EXPECT_TRUE(twFillHoleByEarClippingFunc::CanCloseSoundly(*mesh->GetTriSet()->GetHole(hole), *mesh->VertexSet()));
}

TEST_F(HoleClippingTest, FifteenSidesAreClippedSixteenBridged)
{
  MakeBowl(Polygon(15));
  twFillHoleByEarClippingAndBridgeFunc short15(90.0f, 165.0f, true, true, true);
  Walk(short15, &kernel.app);
  EXPECT_EQ(mesh->GetTriSet()->GetNumHoles(), 0);
  EXPECT_EQ(short15.GetNumBridges(), 0);
  EXPECT_TRUE(CheckTopology(*mesh));

  // Without the bridge task the long hole stays open and selected.
  MakeBowl(Polygon(16, {2, 10}));
  const std::vector<twVec3f> before = Positions();
  twFillHoleByEarClippingAndBridgeFunc alone(90.0f, 165.0f, true, true, true);
  Walk(alone, &kernel.app);
  EXPECT_EQ(Sides(), 16);
  EXPECT_TRUE(mesh->GetTriSet()->IsHoleSelected(hole));
  EXPECT_EQ(Positions(), before);
  EXPECT_EQ(alone.GetNumBridges(), 0);

  AppWithBridge app;
  {
    twFillHoleByEarClippingAndBridgeFunc bridging(90.0f, 165.0f, true, true, true);
    Walk(bridging, &app);
    EXPECT_EQ(bridging.GetNumBridges(), 1);
  }
  ASSERT_EQ(app.tasks.bridges.size(), 1u);
  const BridgeSpy::Bridge& run = app.tasks.bridges[0];
  EXPECT_EQ(run.opCode, 1);
  EXPECT_EQ(run.meshIndex, mesh->GetIndex());
  EXPECT_EQ(run.holeA, hole);
  EXPECT_TRUE(run.selectNewHoles);
  EXPECT_TRUE(run.fillAfterBridge);
  // The pulled-in corners are the nearest pair half the loop apart.
  EXPECT_EQ(std::min(run.vertexA, run.vertexB), 2);
  EXPECT_EQ(std::max(run.vertexA, run.vertexB), 10);
}

TEST_F(HoleClippingTest, VerticesTheBridgeTaskAddsCountAsAdded)
{
  // The bridge run stands in for the task: it adds a rail vertex in a fresh
  // slot and one in the slot of a vertex deleted before the walk.
  MakeBowl(Polygon(16, {2, 10}));
  twPointSet* vertices = mesh->VertexSet();
  const int spare = vertices->AddElement();
  vertices->SetPointXYZ(spare, 0.0f, 0.0f, 9.0f);
  vertices->DeleteElement(spare);
  AppWithBridge app;
  std::vector<int> made;
  app.tasks.onRun = [&] {
    for (int k = 0; k < 2; ++k) {
      made.push_back(vertices->AddElement());
      vertices->SetPointXYZ(made.back(), 0.1f * float(k), 0.0f, 0.0f);
    }
  };
  twFillHoleByEarClippingAndBridgeFunc bridging(90.0f, 165.0f, true, true, true);
  Walk(bridging, &app);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_NE(std::find(made.begin(), made.end(), spare), made.end()) << "the freed slot was not reused";
  const auto& added = bridging.GetAddedVertices();
  ASSERT_TRUE(added.count(mesh.get()));
  for (const int v : made)
    EXPECT_TRUE(added.at(mesh.get()).count(v)) << v;
  // Nothing that was there before the walk.
  for (const int v : added.at(mesh.get()))
    EXPECT_NE(std::find(made.begin(), made.end(), v), made.end()) << v;
}

// The pair the search picks on loops listed from vertex 0: the pulled-in
// corners of a 16- and a 20-gon, none on a loop whose nearest pair is only
// four sides apart (and none below 16 sides), and the refinement of a long
// loop's pair.
TEST_F(HoleClippingTest, TheBridgeSearchPicksTheNearestPairHalfTheLoopApart)
{
  struct Row {
    std::string name;
    std::vector<twVec3f> loop;
    bool found;
    int a, b;
  };
  const std::vector<twVec3f> fourApart = {
      {-0.2f, 0.0f, 0},     {-1.0f, 3.0f, 0},     {0.0f, 4.0f, 0},      {1.0f, 3.0f, 0},
      {0.2f, 0.0f, 0},      {0.9401f, -0.2928f, 0}, {1.4476f, -0.9059f, 0}, {1.5969f, -1.6876f, 0},
      {1.3510f, -2.4446f, 0}, {0.7709f, -2.9895f, 0}, {0.0f, -3.1875f, 0},  {-0.7709f, -2.9895f, 0},
      {-1.3510f, -2.4446f, 0}, {-1.5969f, -1.6876f, 0}, {-1.4476f, -0.9059f, 0}, {-0.9401f, -0.2928f, 0}};
  const Row rows[] = {
      {"16-gon pulled at 2 and 10", Polygon(16, {2, 10}), true, 2, 10},
      {"20-gon pulled at 3 and 13", Polygon(20, {3, 13}), true, 3, 13},
      {"nearest pair four sides apart", fourApart, false, -1, -1},
      {"15 sides", Polygon(15, {2, 9}), false, -1, -1},
      // The half-way pair is (6, 41); on a loop this long its end 6 is moved
      // to the pulled-in corner 5, nearer to 41.
      {"60-gon refined onto its pulled corner", Polygon60(), true, 5, 41},
  };
  for (const Row& row : rows) {
    MakeBowl(row.loop);
    twHole listed;
    for (int i = 0; i < static_cast<int>(row.loop.size()); ++i) {
      listed.vertices.push_back(i);
      listed.faces.push_back(i);
    }
    twFillHoleByEarClippingAndBridgeFunc::BridgePair pair;
    EXPECT_EQ(twFillHoleByEarClippingAndBridgeFunc::FindBridge(listed, *mesh->VertexSet(), pair), row.found)
        << row.name;
    if (row.found) {
      EXPECT_EQ(pair.positionA, row.a) << row.name;
      EXPECT_EQ(pair.positionB, row.b) << row.name;
      EXPECT_EQ(pair.vertexA, row.a) << row.name;
      EXPECT_EQ(pair.vertexB, row.b) << row.name;
    }
  }
}

TEST_F(HoleClippingTest, LaplacianMovesAVertexToItsNeighboursMean)
{
  mesh = kernel.Make(MeshShapes::Grid(2));
  twPointSet* vertices = mesh->VertexSet();
  const int centre = 4;
  const twVec3f lifted(1.3f, 0.8f, 0.5f);
  vertices->SetPointV(centre, &lifted);
  const std::vector<int> ring = mesh->GetVertexNeighbours(centre);
  ASSERT_FALSE(ring.empty());
  twVec3f mean(0, 0, 0);
  for (const int w : ring)
    mean += *vertices->GetPoint(w);
  mean = mean * (1.0f / static_cast<float>(ring.size()));

  theLaplacianSmoothFunc restricted;
  restricted.RestrictTo(mesh.get(), {0});
  restricted.mesh = mesh.get();
  restricted.vertexSet = vertices;
  restricted.faceSet = mesh->GetTriSet();
  restricted.Begin();
  ASSERT_FALSE(restricted.ProcessAll(0));
  restricted.Apply(centre);
  restricted.End();
  EXPECT_EQ(*vertices->GetPoint(centre), lifted);

  theLaplacianSmoothFunc smooth;
  smooth.mesh = mesh.get();
  smooth.vertexSet = vertices;
  smooth.faceSet = mesh->GetTriSet();
  smooth.Begin();
  ASSERT_FALSE(smooth.ProcessAll(0));
  smooth.Apply(centre);
  smooth.End();
  const twVec3f moved = *vertices->GetPoint(centre);
  EXPECT_NEAR(moved.x, mean.x, 1e-6f);
  EXPECT_NEAR(moved.y, mean.y, 1e-6f);
  EXPECT_NEAR(moved.z, mean.z, 1e-6f);
}

}  // namespace
