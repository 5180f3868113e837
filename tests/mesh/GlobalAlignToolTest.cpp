// The global-align tool (0x300B) as the scan page drives it: the real
// kernel with twAlign, the tool set with twApi_SetTool, the alignment
// requested through twApi_OnTaskRequest on the task's default record, and
// the loop paced by twApi_OnTimer.  Three scans of one shape from the
// generator the alignment tests and the benchmark share: the first locked,
// the second moved by a known motion, the third turned by one degree.

#include "AlignScanGenerator.h"
#include "MeshToolHost.h"
#include "twAlignmentField.h"
#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataAlignMesh.h"
#include "twTriMesh.h"
#include "twXformf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

// Named: the tests of this program share unity batches.
namespace global_align_test {

constexpr int kTool = 0x300B;
constexpr int kAlignTask = 0x201C;
constexpr int kAbort = 0x10001;
constexpr int kRunning = 0x1100A;
constexpr int kRefreshRate = 0x21007;
constexpr int kSinceRedraw = 0x21008;
constexpr int kPasses = 0x21009;
constexpr int kPriority = 57;
// Enough timer ticks for any loop here (one pass per ten ticks).
constexpr int kTickLimit = 4000;

MeshFixtures::Soup SoupOf(const AlignScan& scan)
{
  MeshFixtures::Soup soup;
  for (const auto& f : scan.faces)
    soup.push_back({scan.points[f[0]], scan.points[f[1]], scan.points[f[2]]});
  return soup;
}

class GlobalAlignToolTest : public ::testing::Test {
protected:
  GlobalAlignToolTest() : host(true, {{TW_ALIGN_PLUGIN, "Plugins/tw0Align.so"}}) {}

  void SetUp() override
  {
    ASSERT_TRUE(host.Ready());
    app = host.App();
    meshes = app->GetDataBaseMgr()->GetSurfaceMgr();
    pair = AlignScanGenerator::Make({.rings = 30, .segments = 60, .angleDegrees = 2.0f});
    turned = pair;
    turned.truth = pair.fixed;
    turned.moving = pair.fixed;
    const float a = 3.14159265f / 180.0f;
    for (auto& p : turned.moving.points)
      p = twVec3f(p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a), p.z);
    fixed = host.Import("fixed", SoupOf(pair.fixed));
    moving = host.Import("moving", SoupOf(pair.moving));
    third = host.Import("turned", SoupOf(turned.moving));
    ASSERT_GE(fixed, 0);
    ASSERT_GE(moving, 0);
    ASSERT_GE(third, 0);
    meshes->GetMesh(fixed)->SetLocked(true, false);
    ASSERT_TRUE(host.SetTool(kTool));
    record = dynamic_cast<twTaskDataAlignMesh*>(twApi_GetDefaultTaskData(kAlignTask));
    ASSERT_NE(record, nullptr);
    record->searchRange = 4.0f;
    record->convergenceRate = 0.001f;
    record->sampleRate = 0.5f;
    record->iterationCount = 60;
    record->globalConvergenceMode = 0;
    app->SetLongFlag(kRefreshRate, 10, false);
    host.Drain();
  }

  // The stored positions in the generator's order: STL keeps floats
  // exactly, so the imported vertices are found by their first position.
  std::vector<twVec3f> Positions(int mesh, const AlignScan& asImported)
  {
    std::map<std::tuple<float, float, float>, int> order;
    for (size_t i = 0; i < asImported.points.size(); ++i) {
      const twVec3f& p = asImported.points[i];
      order.emplace(std::make_tuple(p.x, p.y, p.z), int(i));
    }
    twPointSet* set = meshes->GetMesh(mesh)->GetPointSetSlot(0);
    if (!map_.count(mesh)) {
      std::vector<int>& m = map_[mesh];
      for (int v = 0; v < set->GetNumElements(); ++v) {
        const twVec3f& p = *set->GetPoint(v);
        auto it = order.find(std::make_tuple(p.x, p.y, p.z));
        m.push_back(it == order.end() ? -1 : it->second);
      }
    }
    std::vector<twVec3f> out(asImported.points.size());
    const std::vector<int>& m = map_[mesh];
    for (int v = 0; v < int(m.size()); ++v)
      if (m[v] >= 0)
        out[m[v]] = *set->GetPoint(v);
    return out;
  }

  // Ticks the timer, waiting for each pass, until the loop has stopped.
  bool RunLoop()
  {
    for (int i = 0; i < kTickLimit; ++i) {
      host.Pump(1);
      if (!app->GetBooleanFlag(kRunning))
        return host.Pump(12);
    }
    return false;
  }

  bool Request(int op)
  {
    record->opCode = op;
    return twApi_OnTaskRequest(kAlignTask, record, 1) == 1;
  }

  std::vector<float> Transform(int mesh)
  {
    std::vector<float> m(16);
    meshes->GetMesh(mesh)->GetTransform(m.data(), 0);
    return m;
  }
  static bool Identity(const std::vector<float>& m)
  {
    for (int i = 0; i < 16; ++i)
      if (std::fabs(m[i] - (i % 5 == 0 ? 1.0f : 0.0f)) > 1e-7f)
        return false;
    return true;
  }

  MeshToolHost host;
  twApp* app = nullptr;
  twSurfaceMgr* meshes = nullptr;
  AlignScanPair pair, turned;
  int fixed = -1, moving = -1, third = -1;
  twTaskDataAlignMesh* record = nullptr;
  std::map<int, std::vector<int>> map_;
};

TEST_F(GlobalAlignToolTest, TheLoopAlignsTheScansReportsConvergenceAndExitBakes)
{
  const std::vector<twVec3f> lockedBefore = Positions(fixed, pair.fixed);
  Positions(moving, pair.moving);
  Positions(third, turned.moving);
  ASSERT_TRUE(Request(twAlignOp::kGlobal));
  // The request only arms the loop.
  EXPECT_TRUE(app->GetBooleanFlag(kRunning));
  EXPECT_EQ(app->GetLongFlag(kPasses), 0);
  EXPECT_FLOAT_EQ(app->GetFloatFlag(0x4400F), 4.0f);
  ASSERT_TRUE(RunLoop());

  const std::vector<twMsg> messages = host.Drain();
  int results = 0, converged = -1, minusOne = -1;
  for (size_t i = 0; i < messages.size(); ++i) {
    const twMsg& m = messages[i];
    if (m.msgClass == 0 && m.code == 78)
      ++results;
    if (m.msgClass == 0 && m.code == 87 && converged < 0)
      converged = int(i);
    if (m.msgClass == 1 && m.code == 3 && m.GetInt(0) == kSinceRedraw && m.GetInt(1) == -1)
      minusOne = int(i);
  }
  EXPECT_GT(results, 0);
  ASSERT_GE(converged, 0) << "no convergence within " << app->GetLongFlag(kPasses) << " passes";
  EXPECT_EQ(messages[0].code == 87, false);
  EXPECT_GE(minusOne, 0) << "the converged pass marks the counter";
  EXPECT_FALSE(app->GetBooleanFlag(kRunning));
  EXPECT_LT(app->GetLongFlag(kPasses), 60);

  // Mode 0 stops on the change of the mean signed distance, which settles
  // within a few passes while a turn of a fraction of a degree is left
  // (about 3e-3 of the diagonal here): the shift is gone, the scans are no
  // worse than they started.  How close more passes get is the sixty-pass
  // test's.
  EXPECT_LT(AlignScanGenerator::ErrorOfDiagonal(pair, Positions(moving, pair.moving)),
            0.25 * AlignScanGenerator::ErrorOfDiagonal(pair, pair.moving.points));
  EXPECT_LT(AlignScanGenerator::ErrorOfDiagonal(turned, Positions(third, turned.moving)),
            AlignScanGenerator::ErrorOfDiagonal(turned, turned.moving.points));
  const std::vector<twVec3f> lockedAfter = Positions(fixed, pair.fixed);
  for (size_t i = 0; i < lockedBefore.size(); ++i)
    ASSERT_EQ(lockedAfter[i], lockedBefore[i]) << "locked vertex " << i;
  auto* movingField = dynamic_cast<twAlignmentField*>(meshes->GetMesh(moving));
  EXPECT_FALSE(movingField->GetIndices()->empty()) << "the passes keep an error history";

  // Leaving bakes what is still pending and forgets the error histories,
  // the links kept.
  const std::vector<twVec3f> thirdBefore = Positions(third, turned.moving);
  twXformf lift;
  lift(2, 3) = 0.5f;
  meshes->GetMesh(third)->SetTransform(0, lift.m);
  ASSERT_TRUE(host.SetTool(MeshToolHost::kSelectionTool));
  EXPECT_TRUE(Identity(Transform(third)));
  const std::vector<twVec3f> thirdAfter = Positions(third, turned.moving);
  for (size_t i = 0; i < thirdAfter.size(); ++i)
    ASSERT_LT((thirdAfter[i] - (thirdBefore[i] + twVec3f(0, 0, 0.5f))).Length(), 1e-5f) << "vertex " << i;
  EXPECT_TRUE(movingField->GetIndices()->empty());
  EXPECT_FALSE(movingField->GetIds()->empty());
  EXPECT_TRUE(meshes->GetMesh(fixed)->IsLocked());
}

TEST_F(GlobalAlignToolTest, ConvergenceModesEndTheLoopAndModeFiveKeepsItGoing)
{
  struct Row {
    const char* name;
    int mode;
  } rows[] = {{"error at most 0.5", 1}, {"error at most 0.6", 2}, {"error at most 0.75", 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    record->globalConvergenceMode = row.mode;
    ASSERT_TRUE(Request(twAlignOp::kGlobal));
    ASSERT_TRUE(RunLoop());
    const std::vector<twMsg> done = MeshToolHost::Of(host.Drain(), 0, 87);
    ASSERT_FALSE(done.empty());
    EXPECT_EQ(done.back().GetInt(0), row.mode);
    EXPECT_LT(app->GetLongFlag(kPasses), 60);
  }

  // Mode 5 never converges and restarts its pass count: only the abort ends it.
  record->globalConvergenceMode = 5;
  record->iterationCount = 2;
  ASSERT_TRUE(Request(twAlignOp::kGlobal));
  int passes = 0;
  for (int i = 0; i < kTickLimit && passes < 7; ++i) {
    const int before = app->GetLongFlag(kPasses);
    host.Pump(1);
    if (app->GetLongFlag(kPasses) != before)
      ++passes;
  }
  EXPECT_EQ(passes, 7);
  EXPECT_TRUE(app->GetBooleanFlag(kRunning));
  EXPECT_LE(app->GetLongFlag(kPasses), 2);
  app->SetBooleanFlag(kAbort, true, false);
  for (int i = 0; i < 12; ++i)
    host.Pump(1);
  EXPECT_FALSE(app->GetBooleanFlag(kRunning));
  EXPECT_FALSE(app->GetBooleanFlag(kAbort));
}

TEST_F(GlobalAlignToolTest, NoPassesAndAbortStopWithoutMovingAnything)
{
  struct Row {
    const char* name;
    int limit;
    bool abort;
  } rows[] = {{"a limit of 0 passes", 0, false}, {"abort before the first pass", 60, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    record->iterationCount = row.limit;
    ASSERT_TRUE(Request(twAlignOp::kGlobal));
    if (row.abort)
      app->SetBooleanFlag(kAbort, true, false);
    ASSERT_TRUE(RunLoop());
    EXPECT_EQ(app->GetLongFlag(kPasses), 0);
    EXPECT_FALSE(app->GetBooleanFlag(kAbort));
    const std::vector<twMsg> messages = host.Drain();
    EXPECT_TRUE(MeshToolHost::Of(messages, 0, 78).empty());
    EXPECT_EQ(Positions(moving, pair.moving), pair.moving.points);
  }
}

TEST_F(GlobalAlignToolTest, SixtyPassesRunOnCopiesWhileTheSettersWriteTheDefaultRecord)
{
  // The placements are read by the imported positions: before anything moves.
  Positions(moving, pair.moving);
  Positions(third, turned.moving);
  // Mode 4 never converges: the loop runs to its limit.
  record->globalConvergenceMode = 4;
  ASSERT_TRUE(Request(twAlignOp::kGlobal));
  int written = 0;
  for (int i = 0; i < kTickLimit && app->GetBooleanFlag(kRunning); ++i) {
    const int before = app->GetLongFlag(kPasses);
    twApi_OnTimer(0);
    if (app->GetLongFlag(kPasses) != before) {
      // A pass has just started on the worker: the user changes settings.
      record->searchRange = (written % 2) ? 4.0f : 3.5f;
      record->convergenceRate = 0.001f + 0.0001f * float(written % 3);
      ++written;
    }
    host.Pump(0);
  }
  ASSERT_TRUE(host.Pump(12));
  EXPECT_EQ(written, 60);
  EXPECT_FALSE(app->GetBooleanFlag(kRunning));
  EXPECT_EQ(MeshToolHost::Of(host.Drain(), 0, 87).size(), 0u);
  // Sixty passes, whatever the setters did between them, take both scans
  // home.
  EXPECT_LT(AlignScanGenerator::ErrorOfDiagonal(pair, Positions(moving, pair.moving)), 1e-3);
  EXPECT_LT(AlignScanGenerator::ErrorOfDiagonal(turned, Positions(third, turned.moving)), 1e-3);
  // The default record is still the task's, alive, as the setters left it.
  auto* again = dynamic_cast<twTaskDataAlignMesh*>(twApi_GetDefaultTaskData(kAlignTask));
  ASSERT_EQ(again, record);
  EXPECT_EQ(record->opCode, twAlignOp::kGlobal);
  EXPECT_EQ(record->searchRange, 4.0f);
  EXPECT_EQ(record->globalConvergenceMode, 4);
  EXPECT_EQ(record->iterationCount, 60);
  // The next request still works on it.
  record->iterationCount = 1;
  ASSERT_TRUE(Request(twAlignOp::kGlobal));
  ASSERT_TRUE(RunLoop());
  EXPECT_EQ(MeshToolHost::Of(host.Drain(), 0, 78).empty(), false);
}

TEST_F(GlobalAlignToolTest, BlendMovesOnlyTowardsPartnersWithPriorities)
{
  // The vertices are found by their imported positions: before anything moves.
  Positions(moving, pair.moving);
  // Register the scans with each other first.
  record->iterationCount = 5;
  ASSERT_TRUE(Request(twAlignOp::kGlobal));
  ASSERT_TRUE(RunLoop());
  // Leaving the tool bakes the placements; the blend starts from there.
  ASSERT_TRUE(host.SetTool(MeshToolHost::kSelectionTool));
  ASSERT_TRUE(host.SetTool(kTool));
  host.Drain();
  const std::vector<twVec3f> before = Positions(moving, pair.moving);

  // Nothing here writes priorities: the blend finds no partner that wins.
  meshes->ClearSelection();
  meshes->SelectObject(moving, true);
  ASSERT_TRUE(Request(twAlignOp::kBlendOverlaps));
  ASSERT_TRUE(host.Pump(3));
  EXPECT_EQ(Positions(moving, pair.moving), before);

  // With the partners' priorities above the moving scan's, its vertices
  // move onto theirs.
  for (const int partner : {fixed, third}) {
    twPointSet* set = meshes->GetMesh(partner)->GetPointSetSlot(0);
    set->CreateAttribute(kPriority);
    for (int v = 0; v < set->GetNumElements(); ++v)
      set->SetValueUChar(kPriority, v, 2);
  }
  meshes->ClearSelection();
  meshes->SelectObject(moving, true);
  ASSERT_TRUE(Request(twAlignOp::kBlendOverlaps));
  ASSERT_TRUE(host.Pump(3));
  const std::vector<twVec3f> after = Positions(moving, pair.moving);
  int moved = 0;
  for (size_t i = 0; i < after.size(); ++i)
    moved += after[i] != before[i];
  EXPECT_GT(moved, int(after.size()) / 4);
  // Onto partner points nearby: an average of points each within the
  // search reach (the search range times the pair's mean tolerance) of the
  // vertex stays within it.
  auto tolerance = [&](int mesh) { return dynamic_cast<twAlignmentField*>(meshes->GetMesh(mesh))->GetTolerance(); };
  const float reach =
      record->searchRange * 0.5f * (tolerance(moving) + std::max(tolerance(fixed), tolerance(third)));
  ASSERT_GT(reach, 0.0f);
  for (size_t i = 0; i < after.size(); ++i)
    ASSERT_LT((after[i] - before[i]).Length(), reach) << "vertex " << i;
}

}  // namespace global_align_test
