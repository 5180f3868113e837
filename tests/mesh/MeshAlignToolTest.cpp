// The mesh align tool (0x300C) as the desktop program drives it: markers
// placed by clicks on an offscreen view, the roles chosen by the set-up
// request, marker alignments and the alignment task's passes requested
// through twApi_OnTaskRequest and paced by twApi_OnTimer, finish and abort.
//
// No module of the program registers a marker manager, so the marker
// steps run against the tests' double (tests/support/twRecordingMarkerMgr),
// which the test module registers when TW_TEST_MARKER_MANAGER is "1".  The
// double's positions are set exactly after the clicks where a fit is
// checked to 1e-5 (a click lands within a pixel).  One view stands in for
// the role views: long flags 0x20077 and 0x20078 point them at view 0.

#include "AlignScanGenerator.h"
#include "MeshToolHost.h"
#include "ScopedEnv.h"
#include "twAlignmentField.h"
#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twRecordingMarkerMgr.h"
#include "twSurfaceMgr.h"
#include "twTaskDataAlignMesh.h"
#include "twToolMeshAlign.h"
#include "twToolMgr.h"
#include "twTriMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

// Named: the tests of this program share unity batches.
namespace mesh_align_test {

constexpr int kTool = 0x300C;
constexpr int kAlignTask = 0x201C;
constexpr int kRunning = 0x1100A;
constexpr int kPasses = 0x21009;
constexpr int kConvergedBelow = 0x44010;
constexpr int kMovingView = 0x20077;
constexpr int kFixedView = 0x20078;

// A grid of 8 x 8 cells of 0.2 facing +z (or -z, corners reversed), moved
// by a turn about z and a shift.
MeshFixtures::Soup Grid(float turnDegrees, const twVec3f& shift, bool facingAway = false)
{
  MeshFixtures::Soup soup = MeshFixtures::Grid({-0.8f, -0.8f, 0.0f}, 0.2f, 8, 8);
  const float a = turnDegrees * 3.14159265f / 180.0f;
  for (auto& t : soup) {
    for (auto& p : t)
      p = twVec3f(p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a), p.z) + shift;
    if (facingAway)
      std::swap(t[1], t[2]);
  }
  return soup;
}

twVec3f Turned(const twVec3f& p, float turnDegrees, const twVec3f& shift)
{
  const float a = turnDegrees * 3.14159265f / 180.0f;
  return twVec3f(p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a), p.z) + shift;
}

class MeshAlignToolTest : public ::testing::Test {
protected:
  void Start(const MeshFixtures::Soup& fixedSoup, const MeshFixtures::Soup& movingSoup)
  {
    ASSERT_TRUE(host.Ready());
    app = host.App();
    meshes = app->GetDataBaseMgr()->GetSurfaceMgr();
    fixed = host.Import("fixed", fixedSoup);
    moving = host.Import("moving", movingSoup);
    ASSERT_GE(fixed, 0);
    ASSERT_GE(moving, 0);
    if (auto* get = reinterpret_cast<twRecordingMarkerMgr* (*)()>(host.TestModuleSymbol("MeshToolTestMarkers")))
      markers = get();
    ASSERT_TRUE(host.SetTool(kTool));
    tool = static_cast<twToolMeshAlign*>(dynamic_cast<void*>(app->GetToolMgr()->GetCurrentTool()));
    ASSERT_NE(tool, nullptr);
    app->SetLongFlag(kMovingView, 0, false);
    app->SetLongFlag(kFixedView, 0, false);
    record = dynamic_cast<twTaskDataAlignMesh*>(twApi_GetDefaultTaskData(kAlignTask));
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(Request(twAlignOp::kSetup));
    ASSERT_TRUE(host.Frame());
    oracle = std::make_unique<MeshOracle>(host.Oracle());
    host.Drain();
  }

  bool Request(int op)
  {
    record->opCode = op;
    return twApi_OnTaskRequest(kAlignTask, record, 1) == 1;
  }
  void ClickAt(const twVec3f& p)
  {
    const twVec2d w = oracle->Window(twVec3d(p.x, p.y, p.z));
    host.Click(MeshToolHost::kLeft, float(w.x), float(w.y));
  }
  std::vector<twVec3f> Vertices(int mesh)
  {
    std::vector<twVec3f> out;
    twPointSet* set = meshes->GetMesh(mesh)->GetPointSetSlot(0);
    for (int v = 0; v < set->GetNumElements(); ++v)
      out.push_back(*set->GetPoint(v));
    return out;
  }
  void MarkerAlignment(int pairs, bool facingAway);
  twVec3f MarkerAt(int marker)
  {
    float p[3] = {0, 0, 0};
    markers->GetMarkerPosition(p, marker, 0);
    return {p[0], p[1], p[2]};
  }

  ScopedEnv offer{"TW_TEST_MARKER_MANAGER", "1"};
  MeshToolHost host{true, {{TW_ALIGN_PLUGIN, "Plugins/tw0Align.so"}}};
  twApp* app = nullptr;
  twSurfaceMgr* meshes = nullptr;
  twRecordingMarkerMgr* markers = nullptr;
  twToolMeshAlign* tool = nullptr;
  twTaskDataAlignMesh* record = nullptr;
  std::unique_ptr<MeshOracle> oracle;
  int fixed = -1, moving = -1;
};

TEST_F(MeshAlignToolTest, SetUpFixesTheFirstMeshAndClicksPairMarkersBySide)
{
  Start(Grid(0, {-1.0f, 0, 0}), Grid(0, {1.0f, 0, 0}));
  ASSERT_NE(markers, nullptr);
  EXPECT_EQ(tool->GetMovingMesh(), moving);
  EXPECT_EQ(tool->GetFixedGroup(), std::set<int>{fixed});
  EXPECT_EQ(dynamic_cast<twAlignmentField*>(meshes->GetMesh(fixed))->GetTag(), 0);
  EXPECT_EQ(dynamic_cast<twAlignmentField*>(meshes->GetMesh(moving))->GetTag(), 1);
  EXPECT_EQ(app->GetLongFlag(0x20070), 1);

  // Three clicks on the fixed side leave its last marker; one on the
  // moving side pairs with it; the background makes none.
  ClickAt({-1.3f, 0.1f, 0});
  ClickAt({-1.1f, 0.3f, 0});
  ClickAt({-0.7f, -0.3f, 0});
  ClickAt({1.2f, 0.2f, 0});
  host.Click(MeshToolHost::kLeft, 5, 5);
  ASSERT_EQ(tool->GetFixedMarkers().size(), 1u);
  ASSERT_EQ(tool->GetMovingMarkers().size(), 1u);
  EXPECT_EQ(markers->GetNumMarkers(), 2);
  EXPECT_NEAR(MarkerAt(tool->GetFixedMarkers()[0]).x, -0.7f, 0.05f);
  // A click on a placed marker selects it instead of placing another.
  ClickAt(MarkerAt(tool->GetMovingMarkers()[0]));
  EXPECT_EQ(markers->GetNumMarkers(), 2);
  ASSERT_NE(markers->GetSelectionList(), nullptr);
  EXPECT_EQ(markers->GetSelectionList()->size(), 1u);
  // The middle button deletes them all.
  host.Click(MeshToolHost::kMiddle, 5, 5);
  EXPECT_EQ(markers->GetNumMarkers(), 0);
  EXPECT_TRUE(tool->GetFixedMarkers().empty());
}

// Each case on a fresh kernel: the meshes moved by one alignment are the
// next one's start.
void MeshAlignToolTest::MarkerAlignment(int pairs, bool facingAway)
{
  const float turn = pairs == 3 ? 20.0f : 0.0f;
  const twVec3f shift(2.0f, 0.1f, facingAway ? 0.0f : 0.05f);
  Start(Grid(0, {0, 0, 0}), Grid(turn, shift, facingAway));
  ASSERT_NE(markers, nullptr);
  const std::vector<twVec3f> at = {{-0.5f, -0.3f, 0}, {0.5f, -0.1f, 0}, {0.1f, 0.55f, 0}};
  for (int i = 0; i < pairs; ++i) {
    ClickAt(at[i]);
    ClickAt(Turned(at[i], turn, shift));
  }
  ASSERT_EQ(int(tool->GetMovingMarkers().size()), pairs);
  for (int i = 0; i < pairs; ++i) {
    markers->SetMarkerPosition(tool->GetFixedMarkers()[i], at[i]);
    markers->SetMarkerPosition(tool->GetMovingMarkers()[i], Turned(at[i], turn, shift));
  }
  // The second pair's points disagree with the first's: only the first counts.
  if (pairs == 2)
    markers->SetMarkerPosition(tool->GetMovingMarkers()[1], Turned(at[1], turn, shift) + twVec3f(0.3f, 0, 0));
  const std::vector<twVec3f> before = Vertices(moving);
  ASSERT_TRUE(Request(twAlignOp::kMarkerAlign));
  const std::vector<twVec3f> after = Vertices(moving);
  ASSERT_EQ(after.size(), before.size());
  for (size_t v = 0; v < after.size(); ++v) {
    ASSERT_TRUE(std::isfinite(after[v].x) && std::isfinite(after[v].y) && std::isfinite(after[v].z));
    if (!facingAway) {
      // Every vertex lands where the fixed grid's copy of it is.
      const twVec3f back = Turned(before[v] - shift, -turn, {0, 0, 0});
      ASSERT_LT((after[v] - back).Length(), 1e-5f) << "vertex " << v;
    }
    else {
      ASSERT_LT(std::fabs(after[v].z), 1e-5f) << "vertex " << v;
    }
  }
  if (facingAway) {
    // Turned over onto the fixed grid: the surface now faces the same way.
    twPointSet* set = meshes->GetMesh(moving)->GetPointSetSlot(0);
    ASSERT_GT(set->GetNumElements(), 0);
    EXPECT_NEAR(set->GetNormal(0, 0).z, 1.0f, 1e-4f);
  }
}

TEST_F(MeshAlignToolTest, ThreePairsFitByHorn) { MarkerAlignment(3, false); }
TEST_F(MeshAlignToolTest, TwoPairsUseTheFirstPairOnly) { MarkerAlignment(2, false); }
TEST_F(MeshAlignToolTest, OppositeNormalsTurnTheMeshOver) { MarkerAlignment(1, true); }

TEST_F(MeshAlignToolTest, IterationThreeRunsThreePassesAndAConvergedPassCommits)
{
  const AlignScanPair pair = AlignScanGenerator::Make({.rings = 20, .segments = 40, .angleDegrees = 1.0f});
  auto soup = [](const AlignScan& scan) {
    MeshFixtures::Soup s;
    for (const auto& f : scan.faces)
      s.push_back({scan.points[f[0]], scan.points[f[1]], scan.points[f[2]]});
    return s;
  };
  Start(soup(pair.fixed), soup(pair.moving));
  record->iterationCount = 3;
  record->searchRange = 4.0f;
  record->sampleRate = 0.5f;
  record->globalConvergenceMode = 0;
  ASSERT_TRUE(Request(twAlignOp::kPairwise));
  EXPECT_TRUE(app->GetBooleanFlag(kRunning));
  // No pass can meet a bound of 0: the passes stop at the count.
  app->SetFloatFlag(kConvergedBelow, 0.0f, false);
  for (int i = 0; i < 200 && app->GetBooleanFlag(kRunning); ++i)
    host.Pump(1);
  host.Pump(12);
  EXPECT_FALSE(app->GetBooleanFlag(kRunning));
  EXPECT_EQ(app->GetLongFlag(kPasses), 3);
  EXPECT_EQ(MeshToolHost::Of(host.Drain(), 0, 78).size(), 3u);
  EXPECT_EQ(tool->GetMovingMesh(), moving) << "not converged: nothing committed";

  // With the tool's bound a pass converges and the moving mesh joins the group.
  ASSERT_TRUE(Request(twAlignOp::kPairwise));
  for (int i = 0; i < 200 && app->GetBooleanFlag(kRunning); ++i)
    host.Pump(1);
  host.Pump(12);
  // A pairwise pass reports its convergence in its own result (word 7 is
  // -1); only a global pass posts 87.
  const std::vector<twMsg> results = MeshToolHost::Of(host.Drain(), 0, 78);
  ASSERT_FALSE(results.empty());
  EXPECT_EQ(results.back().GetInt(7), -1);
  EXPECT_EQ(app->GetLongFlag(kPasses), int(results.size()));
  EXPECT_LT(int(results.size()), 3) << "converged before the count";
  EXPECT_EQ(tool->GetMovingMesh(), -1);
  EXPECT_EQ(tool->GetFixedGroup(), (std::set<int>{fixed, moving}));
  EXPECT_LT(AlignScanGenerator::ErrorOfDiagonal(pair, Vertices(moving)), 1.0) << "sanity";
}

TEST_F(MeshAlignToolTest, AbortUnlinksTheMovingMeshAndNoTargetIsReported)
{
  Start(Grid(0, {0, 0, 0}), Grid(0, {0.01f, 0, 0}));
  // Register the pair as a pass would.
  auto* fixedField = dynamic_cast<twAlignmentField*>(meshes->GetMesh(fixed));
  auto* movingField = dynamic_cast<twAlignmentField*>(meshes->GetMesh(moving));
  fixedField->AddId(moving);
  movingField->AddId(fixed);
  ASSERT_TRUE(Request(twAlignOp::kUndoLast));
  EXPECT_TRUE(fixedField->GetIds()->empty());
  EXPECT_TRUE(movingField->GetIds()->empty());
  EXPECT_EQ(tool->GetMovingMesh(), -1);
  EXPECT_EQ(movingField->GetTag(), -1);

  // With one visible mesh there are no roles: the ICP request says so.
  meshes->GetMesh(moving)->SetVisible(false, false);
  host.Drain();
  ASSERT_TRUE(Request(twAlignOp::kPairwise));
  EXPECT_FALSE(app->GetBooleanFlag(kRunning));
  EXPECT_EQ(MeshToolHost::Of(host.Drain(), 2, 90).size(), 1u);
}

}  // namespace mesh_align_test

// Without the double no marker step acts.
TEST(MeshAlignToolWithoutMarkers, ClicksPlaceNothingAndMarkerAlignmentMovesNothing)
{
  MeshToolHost host{true, {{TW_ALIGN_PLUGIN, "Plugins/tw0Align.so"}}};
  ASSERT_TRUE(host.Ready());
  ASSERT_GE(host.Import("fixed", mesh_align_test::Grid(0, {-1.0f, 0, 0})), 0);
  const int moving = host.Import("moving", mesh_align_test::Grid(0, {1.0f, 0, 0}));
  ASSERT_TRUE(host.SetTool(mesh_align_test::kTool));
  auto* record = dynamic_cast<twTaskDataAlignMesh*>(twApi_GetDefaultTaskData(mesh_align_test::kAlignTask));
  ASSERT_NE(record, nullptr);
  record->opCode = twAlignOp::kSetup;
  ASSERT_EQ(twApi_OnTaskRequest(mesh_align_test::kAlignTask, record, 1), 1);
  ASSERT_TRUE(host.Frame());
  const MeshOracle oracle = host.Oracle();
  const twVec2d a = oracle.Window({-1.0, 0, 0}), b = oracle.Window({1.0, 0, 0});
  host.Click(MeshToolHost::kLeft, float(a.x), float(a.y));
  host.Click(MeshToolHost::kLeft, float(b.x), float(b.y));
  twTriMesh* mesh = host.App()->GetDataBaseMgr()->GetSurfaceMgr()->GetMesh(moving);
  const twVec3f before = *mesh->GetPointSetSlot(0)->GetPoint(0);
  record->opCode = twAlignOp::kMarkerAlign;
  ASSERT_EQ(twApi_OnTaskRequest(mesh_align_test::kAlignTask, record, 1), 1);
  EXPECT_EQ(*mesh->GetPointSetSlot(0)->GetPoint(0), before);
}
