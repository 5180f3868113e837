// The mesh align tool (0x300C) as the desktop program drives it: markers
// placed by clicks on an offscreen view, the roles chosen by the set-up
// request, marker alignments and the alignment task's passes requested
// through twApi_OnTaskRequest and paced by twApi_OnTimer, finish and abort,
// the object tree's notices (task 6), and the four views the tool lays out.
//
// No module of the program registers a marker manager, so the marker
// steps run against the tests' double (tests/support/twRecordingMarkerMgr),
// which the test module registers when TW_TEST_MARKER_MANAGER is "1".  The
// double's positions are set exactly after the clicks where a fit is
// checked to 1e-5 (a click lands within a pixel).  The marker tests let
// one view stand in for the role views (long flags 0x20077 and 0x20078
// point them at view 0); the others open the four views and keep the
// tool's own: 2 shows the moving mesh, 3 the fixed group, 0 and 1 both.

#include "AlignScanGenerator.h"
#include "MeshToolHost.h"
#include "ScopedEnv.h"
#include "twAlignmentField.h"
#include "twApi.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twPointSet.h"
#include "twRecordingMarkerMgr.h"
#include "twSurfaceMgr.h"
#include "twTaskDataAlignMesh.h"
#include "twTaskDataTreeUpdate.h"
#include "twToolMeshAlign.h"
#include "twToolMgr.h"
#include "twTriMesh.h"
#include "twXformf.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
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
constexpr int kViews = 4;
constexpr int kMeshKind = 0x12000000, kCloudKind = 0x11000000;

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
  // With `fourViews` the tool's four views are open and keep their roles;
  // `more` are imported after the two (a third visible mesh is hidden by
  // the set-up).
  void Start(const MeshFixtures::Soup& fixedSoup, const MeshFixtures::Soup& movingSoup, bool fourViews = false,
             const std::vector<MeshFixtures::Soup>& more = {})
  {
    ASSERT_TRUE(host.Ready());
    app = host.App();
    meshes = app->GetDataBaseMgr()->GetSurfaceMgr();
    if (fourViews) {
      ASSERT_TRUE(host.OpenViews(kViews));
    }
    fixed = host.Import("fixed", fixedSoup);
    moving = host.Import("moving", movingSoup);
    ASSERT_GE(fixed, 0);
    ASSERT_GE(moving, 0);
    for (size_t i = 0; i < more.size(); ++i) {
      others.push_back(host.Import("more" + std::to_string(i), more[i]));
      ASSERT_GE(others.back(), 0);
    }
    if (auto* get = reinterpret_cast<twRecordingMarkerMgr* (*)()>(host.TestModuleSymbol("MeshToolTestMarkers")))
      markers = get();
    ASSERT_TRUE(host.SetTool(kTool));
    tool = static_cast<twToolMeshAlign*>(dynamic_cast<void*>(app->GetToolMgr()->GetCurrentTool()));
    ASSERT_NE(tool, nullptr);
    if (!fourViews) {
      app->SetLongFlag(kMovingView, 0, false);
      app->SetLongFlag(kFixedView, 0, false);
    }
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
  void Carry(bool alsoWithTheFixedMesh);
  twVec3f MarkerAt(int marker)
  {
    float p[3] = {0, 0, 0};
    markers->GetMarkerPosition(p, marker, 0);
    return {p[0], p[1], p[2]};
  }

  twTriMesh* Mesh(int index) { return meshes->GetMesh(index); }
  twAlignmentField* Field(int index) { return dynamic_cast<twAlignmentField*>(Mesh(index)); }
  // Links two meshes both ways, as an alignment pass does.
  void Link(int a, int b)
  {
    Field(a)->AddId(b);
    Field(b)->AddId(a);
  }
  bool Linked(int a, int b) { return Field(a)->GetIds()->count(b) && Field(b)->GetIds()->count(a); }
  twXformf Pending(int mesh)
  {
    twXformf xf;
    Mesh(mesh)->GetTransform(xf.m, 0);
    return xf;
  }
  // The request of the object tree's task for one object.
  bool TreeRequest(int operation, int objectId)
  {
    auto* tree = dynamic_cast<twTaskDataTreeUpdate*>(twApi_GetDefaultTaskData(twTaskDataTreeUpdate::kTaskId));
    if (!tree)
      return false;
    tree->operation = operation;
    tree->objectId = objectId;
    return twApi_OnTaskRequest(twTaskDataTreeUpdate::kTaskId, tree, 1) == 1;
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
  std::vector<int> others;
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

// --- The four views -----------------------------------------------------------------------------

// Two grids side by side, a little apart: each role view frames its own
// mesh with the neighbour's near half in sight, where it must draw nothing.
const twVec3f kLeft(-0.85f, 0.0f, 0.0f), kRight(0.85f, 0.0f, 0.0f);

// The outline of Grid(0, shift) in the active view.
MeshOracle::Shape Outline(const MeshOracle& oracle, const twVec3f& shift)
{
  std::vector<twVec2d> corners;
  constexpr std::array<std::array<double, 2>, 4> kCorners = {{{-0.8, -0.8}, {0.8, -0.8}, {0.8, 0.8}, {-0.8, 0.8}}};
  for (const auto& [x, y] : kCorners)
    corners.push_back(oracle.Window({x + shift.x, y + shift.y, shift.z}));
  return MeshOracle::Shape::Polygon(corners);
}

// The pixels of a picture of the active view by where they lie: well
// inside one of two outlines (3 pixels from every edge), or well outside
// both; and how many of each differ from the flat background.  Pixels
// near an edge are left out: a pixel of rounding decides them.  So is the
// strip along the bottom where every view shows its axes and its name.
struct Census {
  int inA = 0, drawnInA = 0, inB = 0, drawnInB = 0, outside = 0, drawnOutside = 0;
};

Census Count(twApp* app, const std::vector<unsigned char>& pixels, const MeshOracle::Shape& a,
             const MeshOracle::Shape& b)
{
  const twVec3f flat = app->GetVec3fFlag(0x60000);
  const unsigned char background[3] = {static_cast<unsigned char>(std::lround(flat.x * 255)),
                                       static_cast<unsigned char>(std::lround(flat.y * 255)),
                                       static_cast<unsigned char>(std::lround(flat.z * 255))};
  constexpr double kMargin = 3.0;
  constexpr int kCaptionTop = MeshToolHost::kHeight - 56;
  Census c;
  for (int y = 0; y < MeshToolHost::kHeight; ++y)
    for (int x = 0; x < MeshToolHost::kWidth; ++x) {
      // Rows come bottom-up; window y runs downwards.
      const size_t i = (static_cast<size_t>(MeshToolHost::kHeight - 1 - y) * MeshToolHost::kWidth + x) * 3;
      const bool drawn = std::memcmp(&pixels[i], background, 3) != 0;
      const twVec2d p(x + 0.5, y + 0.5);
      if (a.EdgeDistance(p) < kMargin || b.EdgeDistance(p) < kMargin)
        continue;
      if (a.Contains(p)) {
        ++c.inA;
        c.drawnInA += drawn;
      }
      else if (b.Contains(p)) {
        ++c.inB;
        c.drawnInB += drawn;
      }
      else if (y < kCaptionTop) {
        ++c.outside;
        c.drawnOutside += drawn;
      }
    }
  return c;
}

// The moving view draws the moving mesh alone, the fixed view the fixed
// group alone, the two others both; leaving the tool gives the views the
// types they had.
TEST_F(MeshAlignToolTest, EachRoleViewDrawsOnlyItsOwnMeshes)
{
  ASSERT_TRUE(host.Ready());
  ASSERT_TRUE(host.OpenViews(kViews));
  twDisplayMgr* display = host.App()->GetDisplayMgr();
  display->GetCamera(3)->SetViewType(MeshToolHost::kTopView);
  Start(Grid(0, kLeft), Grid(0, kRight), true);
  ASSERT_EQ(tool->GetMovingMesh(), moving);
  EXPECT_EQ(display->GetCamera(3)->GetViewType(), 0) << "perspective while the tool is current";

  struct ViewCase {
    int view;
    bool fixedDrawn, movingDrawn;
  };
  for (const ViewCase& v : {ViewCase{2, false, true}, ViewCase{3, true, false}, ViewCase{0, true, true},
                            ViewCase{1, true, true}}) {
    SCOPED_TRACE("view " + std::to_string(v.view));
    ASSERT_TRUE(host.DrawView(v.view));
    const Census c = Count(app, host.Pixels(), Outline(host.Oracle(), kLeft), Outline(host.Oracle(), kRight));
    // Both meshes are in sight, so a mesh left out is left out by the view.
    EXPECT_GT(c.inA, 2000);
    EXPECT_GT(c.inB, 2000);
    EXPECT_EQ(c.drawnInA, v.fixedDrawn ? c.inA : 0);
    EXPECT_EQ(c.drawnInB, v.movingDrawn ? c.inB : 0);
    EXPECT_EQ(c.drawnOutside, 0);
  }

  ASSERT_TRUE(host.SetTool(MeshToolHost::kSelectionTool));
  EXPECT_EQ(display->GetCamera(3)->GetViewType(), MeshToolHost::kTopView);
}

// Abort undoes the pairing and commits nothing: the links go, the
// placement pending on the moving mesh is dropped rather than applied, the
// mesh stays out of the fixed group, and every view is redrawn without
// the roles (the role views empty, the common views both meshes).
TEST_F(MeshAlignToolTest, AbortCommitsNothingAndTheViewsLoseTheRoles)
{
  Start(Grid(0, kLeft), Grid(0, kRight), true);
  ASSERT_EQ(tool->GetMovingMesh(), moving);
  Link(fixed, moving);
  twXformf shift;
  shift(0, 3) = 0.5f;
  Mesh(moving)->SetTransform(0, shift.m);
  const std::vector<twVec3f> before = Vertices(moving);
  ASSERT_TRUE(host.DrawView(2));
  ASSERT_GT(Count(app, host.Pixels(), Outline(host.Oracle(), kLeft), Outline(host.Oracle(), kRight)).drawnInB, 0);
  ASSERT_TRUE(host.DrawView(0));

  ASSERT_TRUE(Request(twAlignOp::kUndoLast));
  EXPECT_FALSE(Linked(fixed, moving));
  EXPECT_TRUE(Field(fixed)->GetIds()->empty());
  EXPECT_TRUE(Pending(moving).IsIdentity());
  EXPECT_EQ(Vertices(moving), before);
  EXPECT_EQ(tool->GetMovingMesh(), -1);
  EXPECT_EQ(tool->GetFixedGroup(), std::set<int>{fixed});
  EXPECT_EQ(Field(fixed)->GetTag(), -1);
  EXPECT_EQ(Field(moving)->GetTag(), -1);

  // The redraws the abort asked for, as the views' timers give them.
  for (int view = 0; view < kViews; ++view) {
    twApi_ActivateContext(view, nullptr);
    for (int tick = 0; tick < 3; ++tick)
      twApi_OnTimer(view);
  }
  for (int view = 0; view < kViews; ++view) {
    SCOPED_TRACE("view " + std::to_string(view));
    twApi_ActivateContext(view, nullptr);
    const Census c = Count(app, host.Pixels(), Outline(host.Oracle(), kLeft), Outline(host.Oracle(), kRight));
    const bool common = view == 0 || view == 1;
    EXPECT_EQ(c.drawnInA, common ? c.inA : 0);
    EXPECT_EQ(c.drawnInB, common ? c.inB : 0);
  }
}

// Finish moves the scans registered with the moving mesh alone along with
// it (shown and in the fixed group afterwards); a scan registered with the
// fixed group too stays where it is.
void MeshAlignToolTest::Carry(bool alsoWithTheFixedMesh)
{
  // The third visible mesh is hidden by the set-up.
  Start(Grid(0, kLeft), Grid(0, kRight), false, {Grid(0, {0.0f, 2.0f, 0.0f})});
  const int third = others[0];
  ASSERT_EQ(tool->GetMovingMesh(), moving);
  ASSERT_FALSE(Mesh(third)->IsVisible());
  Link(moving, third);
  if (alsoWithTheFixedMesh)
    Link(fixed, third);
  twXformf shift;
  shift(0, 3) = 0.25f;
  shift(2, 3) = 0.5f;
  Mesh(moving)->SetTransform(0, shift.m);
  const std::vector<twVec3f> movingBefore = Vertices(moving), thirdBefore = Vertices(third);

  ASSERT_TRUE(Request(twAlignOp::kFinish));
  const auto shifted = [](std::vector<twVec3f> points) {
    for (twVec3f& p : points)
      p = p + twVec3f(0.25f, 0.0f, 0.5f);
    return points;
  };
  EXPECT_EQ(Vertices(moving), shifted(movingBefore));
  EXPECT_EQ(tool->GetMovingMesh(), -1);
  if (alsoWithTheFixedMesh) {
    EXPECT_EQ(Vertices(third), thirdBefore);
    EXPECT_FALSE(Mesh(third)->IsVisible());
    EXPECT_EQ(tool->GetFixedGroup(), (std::set<int>{fixed, moving}));
  }
  else {
    const std::vector<twVec3f> carried = Vertices(third), expected = shifted(thirdBefore);
    ASSERT_EQ(carried.size(), expected.size());
    for (size_t v = 0; v < carried.size(); ++v)
      ASSERT_LT((carried[v] - expected[v]).Length(), 1e-6f) << "vertex " << v;
    EXPECT_TRUE(Mesh(third)->IsVisible());
    EXPECT_EQ(tool->GetFixedGroup(), (std::set<int>{fixed, moving, third}));
  }
}

TEST_F(MeshAlignToolTest, FinishCarriesAScanRegisteredWithTheMovingMeshAlone) { Carry(false); }
TEST_F(MeshAlignToolTest, FinishLeavesAScanRegisteredWithTheFixedGroupToo) { Carry(true); }

// --- The object tree ------------------------------------------------------------------------------

// The tool's answers to the object tree's notices (task 6), which the
// kernel carries out before the tool hears of them.  Each case starts from
// a set-up of three grids (the first fixed, the second moving, the third
// hidden) with the pair linked and a shift pending on the second grid.
enum class Grid3 { kFirst, kSecond, kThird, kNone };
enum class Shift { kPending, kApplied, kDropped };

struct TreeCase {
  const char* name;
  int operation;
  // The object the notice names; kNone names a point cloud.
  Grid3 object;
  // The pairing is cancelled first (abort), so that no mesh moves.
  bool unpaired;
  Grid3 movingAfter;
  std::set<Grid3> fixedAfter;
  bool linkedAfter;
  Shift shiftAfter;
  // The alignment tags of the three grids, by which the views are drawn.
  std::array<int, 3> tagsAfter;

  friend void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.name; }
};

class MeshAlignTreeTest : public MeshAlignToolTest, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(MeshAlignTreeTest, TheToolAnswersTheNotice)
{
  const TreeCase& c = GetParam();
  Start(Grid(0, kLeft), Grid(0, kRight), true, {Grid(0, {0.0f, 2.0f, 0.0f})});
  const std::array<int, 3> grid = {fixed, moving, others[0]};
  ASSERT_EQ(tool->GetMovingMesh(), moving);
  ASSERT_FALSE(Mesh(grid[2])->IsVisible());
  if (c.unpaired) {
    ASSERT_TRUE(Request(twAlignOp::kUndoLast));
  }
  Link(fixed, moving);
  twXformf shift;
  shift(1, 3) = 0.5f;
  Mesh(moving)->SetTransform(0, shift.m);
  const std::vector<twVec3f> before = Vertices(moving);

  const int objectId = c.object == Grid3::kNone ? (kCloudKind | moving) : (kMeshKind | grid[size_t(c.object)]);
  ASSERT_TRUE(TreeRequest(c.operation, objectId));

  const auto index = [&](Grid3 g) { return g == Grid3::kNone ? -1 : grid[size_t(g)]; };
  EXPECT_EQ(tool->GetMovingMesh(), index(c.movingAfter));
  std::set<int> group;
  for (const Grid3 g : c.fixedAfter)
    group.insert(index(g));
  EXPECT_EQ(tool->GetFixedGroup(), group);
  EXPECT_EQ(Linked(fixed, moving), c.linkedAfter);
  for (size_t g = 0; g < grid.size(); ++g)
    EXPECT_EQ(Field(grid[g])->GetTag(), c.tagsAfter[g]) << "grid " << g;
  switch (c.shiftAfter) {
    case Shift::kPending:
      EXPECT_FALSE(Pending(moving).IsIdentity());
      EXPECT_EQ(Vertices(moving), before);
      break;
    case Shift::kApplied: {
      EXPECT_TRUE(Pending(moving).IsIdentity());
      const std::vector<twVec3f> after = Vertices(moving);
      ASSERT_EQ(after.size(), before.size());
      for (size_t v = 0; v < after.size(); ++v)
        ASSERT_EQ(after[v], before[v] + twVec3f(0.0f, 0.5f, 0.0f)) << "vertex " << v;
      break;
    }
    case Shift::kDropped:
      EXPECT_TRUE(Pending(moving).IsIdentity());
      EXPECT_EQ(Vertices(moving), before);
      break;
  }
}

using G = Grid3;
INSTANTIATE_TEST_SUITE_P(
    Notices, MeshAlignTreeTest,
    ::testing::Values(
        TreeCase{"SelectWhilePairedChangesNothing", 0, G::kFirst, false, G::kSecond, {G::kFirst}, true,
                 Shift::kPending, {0, 1, -1}},
        // The one selected mesh moves; the other visible one is fixed.
        TreeCase{"SelectOneWhileUnpairedMakesItMove", 0, G::kFirst, true, G::kFirst, {G::kSecond}, true,
                 Shift::kPending, {1, 0, -1}},
        // The pair is committed, then the mesh shown moves against both.
        TreeCase{"ShowCommitsAndTheShownMeshMoves", 10, G::kThird, false, G::kThird, {G::kFirst, G::kSecond}, true,
                 Shift::kApplied, {0, 0, 1}},
        TreeCase{"HideTheMovingMeshCancels", 17, G::kSecond, false, G::kNone, {G::kFirst}, false, Shift::kDropped,
                 {-1, -1, -1}},
        // Hidden, it keeps its tag: the views leave hidden meshes out.
        TreeCase{"HideAFixedMeshDropsItFromTheGroup", 17, G::kFirst, false, G::kSecond, {}, true, Shift::kPending,
                 {0, 1, -1}},
        // Whatever object the record names.
        TreeCase{"ShowAllCancels", 11, G::kNone, false, G::kNone, {G::kFirst}, false, Shift::kDropped, {-1, -1, -1}},
        TreeCase{"ShowAllMeshesCancels", 12, G::kNone, false, G::kNone, {G::kFirst}, false, Shift::kDropped,
                 {-1, -1, -1}},
        TreeCase{"HideAllCancels", 18, G::kNone, false, G::kNone, {G::kFirst}, false, Shift::kDropped, {-1, -1, -1}},
        TreeCase{"HideAllMeshesCancels", 19, G::kNone, false, G::kNone, {G::kFirst}, false, Shift::kDropped,
                 {-1, -1, -1}},
        // Shown or hidden, an object that is no mesh leaves the pairing.
        TreeCase{"ShowAPointCloudChangesNothing", 10, G::kNone, false, G::kSecond, {G::kFirst}, true,
                 Shift::kPending, {0, 1, -1}},
        TreeCase{"HideAPointCloudChangesNothing", 17, G::kNone, false, G::kSecond, {G::kFirst}, true,
                 Shift::kPending, {0, 1, -1}}),
    [](const ::testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.name); });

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
