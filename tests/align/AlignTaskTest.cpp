// The mesh and point-cloud alignment tasks through the kernel's task
// manager: the operations they refuse, the records they hand out, pairwise
// recovery of a known motion for both methods, global iterations up to
// convergence, and the failures a user meets (no overlap, everything
// locked, a zero tolerance).

#include "AlignTaskHost.h"
#include "twAlignPartners.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

namespace AlignTasks {

class AlignTaskTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(host.Started()); }

  AlignHost host;
};

// Runs with operation codes the tasks do not own, or with a record of the other task's class, must
// return false and leave the moving mesh exactly as it was: same positions, no links.
TEST_F(AlignTaskTest, OperationsTheTasksDoNotOwnChangeNothing)
{
  const AlignScanPair pair = AlignScanGenerator::Make({.rings = 20, .segments = 40});
  host.AddScan(1, pair.fixed);
  twTriMesh* moving = host.AddScan(2, pair.moving);
  const std::vector<twVec3f> before = AlignHost::Positions(moving->GetPointSetSlot(0));
  for (const int op : {4, 5, 6, 13}) {
    auto record = host.MeshRecord(op);
    record->alignMeshIndex = 2;
    EXPECT_FALSE(host.Run(kMeshTask, record.get())) << "mesh op " << op;
  }
  host.AddCloud(3, pair.fixed);
  for (const int op : {3, 4}) {
    auto record = host.CloudRecord(op);
    EXPECT_FALSE(host.Run(kCloudTask, record.get())) << "cloud op " << op;
  }
  // A record of the other task's class.
  auto cloudRecord = host.CloudRecord(1);
  EXPECT_FALSE(host.Run(kMeshTask, cloudRecord.get()));
  auto meshRecord = host.MeshRecord(1);
  EXPECT_FALSE(host.Run(kCloudTask, meshRecord.get()));
  EXPECT_EQ(AlignHost::Positions(moving->GetPointSetSlot(0)), before);
  EXPECT_TRUE(dynamic_cast<twAlignmentField*>(moving)->GetIds()->empty());
}

TEST_F(AlignTaskTest, NewRecordsCarryTheDefaultsAndMissingTargetIsAnError)
{
  // The task's default record is edited in place, so the old values are saved first and put back
  // once the new record has been made; otherwise the edits would stay in the defaults for later
  // records.
  auto* defaults = dynamic_cast<twTaskDataAlignMesh*>(host.Tasks()->GetDefaultTaskData(kMeshTask));
  ASSERT_NE(defaults, nullptr);
  const twTaskDataAlignMesh saved = *defaults;
  defaults->icpMethod = 1;
  defaults->sampleRate = 0.4f;
  defaults->iterationCount = 60;
  auto record = host.MeshRecord(1);
  EXPECT_EQ(record->icpMethod, 1);
  EXPECT_FLOAT_EQ(record->sampleRate, 0.4f);
  EXPECT_EQ(record->iterationCount, 60);
  EXPECT_EQ(record->refCount, 1);
  *defaults = saved;
  // Assigned on its own, so that restoring it does not depend on what the record's assignment
  // copies.
  defaults->opCode = saved.opCode;

  // Drained here so that the single class 2, code 90 message counted below comes from the run
  // without a target.
  host.TakeMessages();
  record->alignMeshIndex = -1;
  EXPECT_FALSE(host.Run(kMeshTask, record.get()));
  const auto errors = AlignHost::Only(host.TakeMessages(), 2, 90);
  EXPECT_EQ(errors.size(), 1u);
}

struct Recovery {
  const char* name;
  float angle;
  float shift;
  int method;
  float searchFactor;
  // Runs made one after another, each starting from the placement the previous one left.
  int requests;
  double limit;  // of the diagonal
};

// Point-to-point gets more runs and a looser limit for the same motion: 20 against 10 runs for 3
// degrees plus 2 %, and 1e-3 against 2e-4. The 10 degree row doubles the search factor to 8. A
// limit of 2e-4 is twice the generator's default noise per scan and a hundredth of the 2 % shift.
const Recovery kRecoveries[] = {
    {"point-to-plane 1 deg", 1.0f, 0.0f, 0, 4.0f, 6, 2e-4},
    {"point-to-plane 3 deg + 2 %", 3.0f, 0.02f, 0, 4.0f, 10, 2e-4},
    {"point-to-plane 10 deg", 10.0f, 0.0f, 0, 8.0f, 14, 2e-4},
    {"point-to-point 1 deg", 1.0f, 0.0f, 1, 4.0f, 10, 1e-3},
    {"point-to-point 3 deg + 2 %", 3.0f, 0.02f, 1, 4.0f, 20, 1e-3},
};

TEST_F(AlignTaskTest, PairwiseMeshRunsRecoverAKnownMotion)
{
  for (const Recovery& row : kRecoveries) {
    // Each row puts its scans under indices 1 and 2 again, and a scan left from the previous row
    // would already be aligned.
    host.Clear();
    const AlignScanPair pair = AlignScanGenerator::Make(
        {.rings = 40, .segments = 80, .angleDegrees = row.angle, .shiftOfDiagonal = row.shift});
    host.AddScan(1, pair.fixed);
    twTriMesh* moving = host.AddScan(2, pair.moving);
    host.App().SetFloatFlag(kSearchFactor, row.searchFactor, false);
    host.App().SetFloatFlag(kConvergedBelow, 0.0f, false);
    const double start = AlignScanGenerator::ErrorOfDiagonal(pair, AlignHost::Positions(moving->GetPointSetSlot(0)));
    for (int i = 0; i < row.requests; ++i) {
      auto record = host.MeshRecord(1);
      record->alignMeshIndex = 2;
      record->icpMethod = row.method;
      record->sampleRate = 0.5f;
      ASSERT_TRUE(host.Run(kMeshTask, record.get())) << row.name;
    }
    const double error =
        AlignScanGenerator::ErrorOfDiagonal(pair, AlignHost::Positions(moving->GetPointSetSlot(0)));
    EXPECT_LT(error, row.limit) << row.name << " from " << start;
    EXPECT_EQ(dynamic_cast<twAlignmentField*>(moving)->GetIds()->count(1), 1u) << row.name << ": linked";
    // Holds the results of all of this row's runs, of which the last is checked. Taking them here
    // also empties the queue for the next row.
    const auto results = AlignHost::Only(host.TakeMessages(), 0, 78);
    ASSERT_FALSE(results.empty()) << row.name;
    EXPECT_EQ(results.back().GetInt(0), 2);
    EXPECT_GT(results.back().GetInt(6), 50);
  }
}

// The records do not set a method. Runs with normals are expected to work point-to-plane and those
// without point-to-point, hence 12 runs and a limit of 5e-4 against 20 runs and 1e-3.
TEST_F(AlignTaskTest, PairwiseCloudRunsRecoverAKnownMotionWithAndWithoutNormals)
{
  for (const bool normals : {true, false}) {
    host.Clear();
    const AlignScanPair pair = AlignScanGenerator::Make({.rings = 40, .segments = 80, .angleDegrees = 3.0f});
    host.AddCloud(1, pair.fixed, normals);
    twPointSet* moving = host.AddCloud(2, pair.moving, normals);
    host.App().SetFloatFlag(kSearchFactor, 0.4f, false);
    host.App().SetFloatFlag(kConvergedBelow, 0.0f, false);
    for (int i = 0; i < (normals ? 12 : 20); ++i) {
      auto record = host.CloudRecord(1);
      record->alignCloudIndex = 2;
      record->sampleRate = 0.5f;
      EXPECT_TRUE(host.Run(kCloudTask, record.get()));
    }
    // Clouds have no boundary test: pairs at the scans' rims pull a little.
    EXPECT_LT(AlignScanGenerator::ErrorOfDiagonal(pair, AlignHost::Positions(moving)), normals ? 5e-4 : 1e-3)
        << (normals ? "point-to-plane" : "point-to-point");
  }
}

// A lack of pairs does not make the task itself fail: Run still returns true. The failure shows in
// the class 1, code 88 message, which gives back the record's search range, and in the absence of
// a result message.
TEST_F(AlignTaskTest, NoOverlapFailsWithNoticeAndDoesNotConverge)
{
  AlignScanPair pair = AlignScanGenerator::Make({.rings = 20, .segments = 40});
  for (auto& p : pair.moving.points)
    p = p + twVec3f(10.0f, 0.0f, 0.0f);
  host.AddScan(1, pair.fixed);
  twTriMesh* moving = host.AddScan(2, pair.moving);
  // These are the values a converged run changes: it clears the flag and sets the counter to -1,
  // as the global test below checks. Here both must survive.
  host.App().SetBooleanFlag(kRunning, true, false);
  host.App().SetLongFlag(kCounter, 4, false);
  host.TakeMessages();
  auto record = host.MeshRecord(1);
  record->alignMeshIndex = 2;
  record->searchRange = 7.5f;
  EXPECT_TRUE(host.Run(kMeshTask, record.get()));
  const auto messages = host.TakeMessages();
  const auto failed = AlignHost::Only(messages, 1, 88);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_FLOAT_EQ(failed[0].GetFloat(0), 7.5f);
  EXPECT_EQ(failed[0].GetInt(1), 0);
  EXPECT_TRUE(AlignHost::Only(messages, 0, 78).empty());
  // A failed run is not convergence: the loop keeps its state.
  EXPECT_TRUE(host.App().GetBooleanFlag(kRunning));
  EXPECT_EQ(host.App().GetLongFlag(kCounter), 4);
  EXPECT_TRUE(dynamic_cast<twAlignmentField*>(moving)->GetIds()->empty());
}

TEST_F(AlignTaskTest, GlobalMeshIterationsConvergeAndReportIt)
{
  // A fixed scan, the second scan moved, and a copy of the fixed scan
  // turned by 1 degree: all three fit one shape.
  const AlignScanPair pair = AlignScanGenerator::Make({.rings = 40, .segments = 80, .angleDegrees = 2.0f});
  // Only a measuring aid for mesh 3: with the fixed points as its truth, ErrorOfDiagonal gives the
  // distance of the turned copy from the fixed scan.
  AlignScanPair copy = pair;
  copy.truth = pair.fixed;
  copy.moving = pair.fixed;
  const float turn = 3.14159265f / 180.0f;
  // A turn about the z axis through the origin. The normals stay unturned, which does not matter
  // because AddScan does not use them.
  for (auto& p : copy.moving.points)
    p = twVec3f(p.x * std::cos(turn) - p.y * std::sin(turn), p.x * std::sin(turn) + p.y * std::cos(turn), p.z);
  // The locked scan is the anchor: without it the three could settle together away from the place
  // the errors are measured against.
  host.AddScan(1, pair.fixed)->SetLocked(true, false);
  twTriMesh* moving = host.AddScan(2, pair.moving);
  twTriMesh* turned = host.AddScan(3, copy.moving);
  host.App().SetBooleanFlag(kRunning, true, false);
  host.TakeMessages();
  bool converged = false;
  int iterations = 0;
  // Each pass makes one request with a new record. The loop ends at the first class 0, code 87
  // message or gives up after 40 passes. Messages are drained in every pass, so a notice is seen
  // in the pass that sent it.
  for (; iterations < 40 && !converged; ++iterations) {
    auto record = host.MeshRecord(3);
    record->searchRange = 4.0f;
    record->convergenceRate = 0.001f;
    record->sampleRate = 0.5f;
    EXPECT_TRUE(host.Run(kMeshTask, record.get()));
    converged = !AlignHost::Only(host.TakeMessages(), 0, 87).empty();
  }
  EXPECT_TRUE(converged) << "after " << iterations << " iterations";
  EXPECT_FALSE(host.App().GetBooleanFlag(kRunning));
  EXPECT_EQ(host.App().GetLongFlag(kCounter), -1);
  EXPECT_LT(AlignScanGenerator::ErrorOfDiagonal(pair, AlignHost::Positions(moving->GetPointSetSlot(0))), 1e-3);
  EXPECT_LT(AlignScanGenerator::ErrorOfDiagonal(copy, AlignHost::Positions(turned->GetPointSetSlot(0))), 1e-3);
  EXPECT_TRUE(dynamic_cast<twAlignmentField*>(moving)->GetIds()->count(1));
  EXPECT_EQ(dynamic_cast<twAlignmentField*>(host.Meshes()->GetMesh(1))->GetIndices()->size(), 0u) << "locked";
}

// Stopping must be told apart from converging. The running flag is cleared in both cases, but here
// the run returns false, sends no code 87 message and leaves the counter at 2 instead of -1.
TEST_F(AlignTaskTest, GlobalWithEverythingLockedStopsWithoutConverging)
{
  const AlignScanPair pair = AlignScanGenerator::Make({.rings = 20, .segments = 40});
  host.AddScan(1, pair.fixed)->SetLocked(true, false);
  host.AddScan(2, pair.moving)->SetLocked(true, false);
  host.AddCloud(3, pair.fixed)->SetLocked(true, false);
  host.AddCloud(4, pair.moving)->SetLocked(true, false);
  struct Row {
    const char* name;
    int task;
    // The global operation has a different code in each task: 3 for meshes, 2 for clouds.
    int op;
  } rows[] = {{"meshes", kMeshTask, 3}, {"clouds", kCloudTask, 2}};
  for (const Row& row : rows) {
    host.App().SetBooleanFlag(kRunning, true, false);
    host.App().SetLongFlag(kCounter, 2, false);
    host.TakeMessages();
    Held<twTaskData> record(host.NewRecord(row.task));
    record->opCode = row.op;
    EXPECT_FALSE(host.Run(row.task, record.get())) << row.name;
    EXPECT_TRUE(AlignHost::Only(host.TakeMessages(), 0, 87).empty()) << row.name;
    EXPECT_FALSE(host.App().GetBooleanFlag(kRunning)) << row.name;
    EXPECT_EQ(host.App().GetLongFlag(kCounter), 2) << row.name;
  }
}

TEST_F(AlignTaskTest, ARunLeavesTheMovingScansOwnAttributesAlone)
{
  // Attribute 21 holds the scan's own data here: a run keeps its partner
  // points to itself, neither overwriting nor deleting it, and adds none.
  const AlignScanPair pair = AlignScanGenerator::Make({.rings = 30, .segments = 60});
  host.AddCloud(1, pair.fixed);
  twPointSet* moving = host.AddCloud(2, pair.moving);
  ASSERT_TRUE(moving->CreateAttribute(21));
  // Every point gets a different value, so a value copied to the wrong point shows as well as an
  // overwritten one.
  for (int i = 0; i < moving->GetNumElements(); ++i)
    moving->SetAttr21Value(i, twVec3f(float(i), -1.0f, 2.0f));
  host.App().SetFloatFlag(kSearchFactor, 0.4f, false);
  auto record = host.CloudRecord(1);
  record->alignCloudIndex = 2;
  record->sampleRate = 0.5f;
  ASSERT_TRUE(host.Run(kCloudTask, record.get()));
  // Without a result message the checks below would also pass on a run that did nothing.
  EXPECT_FALSE(AlignHost::Only(host.TakeMessages(), 0, 78).empty()) << "the run aligned";
  ASSERT_TRUE(moving->HasAttribute(21));
  EXPECT_FALSE(moving->HasAttribute(22));
  int changed = 0;
  for (int i = 0; i < moving->GetNumElements(); ++i)
    changed += *moving->GetAttr21Value(i) != twVec3f(float(i), -1.0f, 2.0f);
  EXPECT_EQ(changed, 0);
}

// Division by the zero tolerance would give an infinity or a NaN, so the test looks for non-finite
// values both in the stored histories and in the result messages.
TEST_F(AlignTaskTest, ZeroToleranceKeepsHistoriesFinite)
{
  const AlignScanPair pair = AlignScanGenerator::Make({.rings = 30, .segments = 60});
  twPointSet* fixed = host.AddCloud(1, pair.fixed);
  twPointSet* moving = host.AddCloud(2, pair.moving);
  // The partner's tolerance stays unset, so the search uses the factor as
  // it stands; the zero one only divides the history value.
  fixed->SetTolerance(0.0f);
  host.TakeMessages();
  auto record = host.CloudRecord(2);
  record->searchFactor = 0.4f;
  record->sampleRate = 0.5f;
  EXPECT_TRUE(host.Run(kCloudTask, record.get()));
  for (twPointSet* cloud : {fixed, moving}) {
    SCOPED_TRACE(cloud == fixed ? "zero tolerance" : "no tolerance");
    const std::vector<int>& h = *cloud->GetIndices();
    ASSERT_FALSE(h.empty());
    // The history is a list of ints that hold the bits of floats; memcpy turns them back without
    // breaking the aliasing rules.
    for (const int bits : h) {
      float v;
      std::memcpy(&v, &bits, sizeof v);
      EXPECT_TRUE(std::isfinite(v));
    }
  }
  for (const twMsg& m : AlignHost::Only(host.TakeMessages(), 0, 78))
    EXPECT_TRUE(std::isfinite(m.GetFloat(1)) && std::isfinite(m.GetFloat(2)));
}

TEST_F(AlignTaskTest, ErrorOrderedCloudStrategyTwoStopsAfterATenthOfTheClouds)
{
  // 30 flat clouds in a row, each overlapping its neighbours, each with one
  // distinct error value so that all 30 hold a key.
  AlignScan strip;
  // A grid of 12 by 12 points, 0.1 apart, is 1.1 wide. With 0.5 between clouds, direct neighbours
  // share a band 0.6 wide.
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 12; ++j) {
      strip.points.emplace_back(float(i) * 0.1f, float(j) * 0.1f, 0.0f);
      strip.normals.emplace_back(0.0f, 0.0f, 1.0f);
    }
  for (int c = 1; c <= 30; ++c) {
    AlignScan shifted = strip;
    for (auto& p : shifted.points)
      p = p + twVec3f(0.5f * float(c), 0.0f, 0.0f);
    twPointSet* cloud = host.AddCloud(c, shifted, false);
    for (const int other : {c - 1, c + 1})
      if (other >= 1 && other <= 30)
        cloud->AddId(other);
    // The errors rise with the index, from 1.01 for cloud 1 to 1.30 for cloud 30, so largest first
    // means 30, 29, 28, 27. The value is stored as its float bits in the int list.
    const float error = 1.0f + 0.01f * float(c);
    int bits;
    std::memcpy(&bits, &error, sizeof bits);
    cloud->AddIndex(bits);
  }
  host.TakeMessages();
  auto record = host.CloudRecord(2);
  record->globalStrategy = 2;
  record->searchFactor = 0.05f;
  record->sampleRate = 1.0f;
  EXPECT_TRUE(host.Run(kCloudTask, record.get()));
  // Every cloud started with one history value, so a second one marks it as aligned. The list
  // comes out in index order, not in the order of alignment.
  std::vector<int> aligned;
  for (int c = 1; c <= 30; ++c)
    if (host.Points()->GetPointSet(c)->GetIndices()->size() > 1)
      aligned.push_back(c);
  // Largest error first, stopping once more than 3 of the 30 are done.
  EXPECT_EQ(aligned, (std::vector<int>{27, 28, 29, 30}));
  EXPECT_EQ(AlignHost::Only(host.TakeMessages(), 0, 78).size(), 4u);
}

// The candidates an alignment step keeps, and what becomes of the links
// of those it does not: a gone one is forgotten, a refused one left
// alone, and one out of reach kept, forgotten by the owner, or unlinked
// both ways, as the step asks.
TEST_F(AlignTaskTest, PartnerFilterKeepsForgetsOrUnlinksWhatIsOutOfReach)
{
  // What one mode must leave behind: kept is the returned list, ownerAfter the links of cloud 1,
  // and apartAfter those of cloud 3, the one out of reach.
  struct Row {
    const char* name;
    twAlignPartners::Apart apart;
    std::vector<int> kept;
    std::set<int> ownerAfter, apartAfter;
  } rows[] = {
      {"keep", twAlignPartners::Apart::kKeep, {2, 3}, {2, 3, 4}, {1}},
      {"forget", twAlignPartners::Apart::kForget, {2}, {2, 4}, {1}},
      {"unlink", twAlignPartners::Apart::kUnlink, {2}, {2, 4}, {}},
  };
  // Cloud 1 and its candidates: 2 overlapping, 3 out of reach, 4
  // overlapping but refused, 5 gone.
  AlignScan square;
  // A square of side 1. Moved by 0.5 it covers half of the owner; moved by 3.0 it starts 2 beyond
  // the owner's edge.
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 4; ++j) {
      square.points.emplace_back(0.25f * float(i), 0.25f * float(j), 0.0f);
      square.normals.emplace_back(0.0f, 0.0f, 1.0f);
    }
  const auto at = [&](float dx) {
    AlignScan moved = square;
    for (auto& p : moved.points)
      p = p + twVec3f(dx, 0.0f, 0.0f);
    return moved;
  };
  twPointSet* owner = host.AddCloud(1, at(0.0f));
  twPointSet* near = host.AddCloud(2, at(0.5f));
  twPointSet* far = host.AddCloud(3, at(3.0f));
  twPointSet* refused = host.AddCloud(4, at(0.5f));
  twPointMgr* clouds = host.Points();
  const auto lookup = [clouds](int index) -> twComplexObject* { return clouds->GetPointSet(index); };
  for (const Row& row : rows) {
    // Filter edits the links, so both sides are set up anew for each mode.
    owner->ClearIds();
    for (const int c : {2, 3, 4, 5})
      owner->AddId(c);
    for (twPointSet* other : {near, far, refused}) {
      other->ClearIds();
      other->AddId(1);
    }
    // The candidates include cloud 1 itself and the absent 5, and no row keeps either. Link 5 is
    // gone from the owner in all three modes, while 4, turned down by the predicate, stays linked
    // although it is not kept.
    const std::vector<int> kept = twAlignPartners::Filter(1, *owner, *owner, {1, 2, 3, 4, 5}, lookup,
                                                          [](int c) { return c != 4; }, row.apart);
    EXPECT_EQ(kept, row.kept) << row.name;
    EXPECT_EQ(*owner->GetIds(), row.ownerAfter) << row.name;
    EXPECT_EQ(*far->GetIds(), row.apartAfter) << row.name;
    EXPECT_EQ(*near->GetIds(), std::set<int>{1}) << row.name;
    EXPECT_EQ(*refused->GetIds(), std::set<int>{1}) << row.name;
  }
}

}  // namespace AlignTasks
