// The road of a command's request through the real kernel: libtwTaskApi.so
// and libtwAppCore.so as a host links them, over a scratch plug-in root with
// the real twBasic and twKernel and the recording task module, which stands
// in for the hole selection (0x2018), hole fill (0x201A) and alignment
// (0x201C) tasks.  The request passes the tool manager, the current tool
// (the kernel's idle tool, which stamps its object kind on the record) and
// the task manager; the module records what reached Execute and counts
// every reference to its records.  ctest runs every test in a process of
// its own, so each starts a fresh kernel.

#include "ApiHost.h"
#include "RecordingTaskLog.h"
#include "twApi.h"
#include "twApp.h"
#include "twDisplayMgr.h"
#include "twTaskApi.h"
#include "twTaskDataAlignMesh.h"
#include "twTaskDataMeshHoleFill.h"
#include "twTaskDataMeshHoleSelection.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <tuple>

namespace {

constexpr int kWidth = 320, kHeight = 240;
constexpr int kHoleSelectionTask = twTaskDataMeshHoleSelection::kTaskId;
constexpr int kHoleFillTask = twTaskDataMeshHoleFill::kTaskId;
constexpr int kAlignTask = 0x201C;
// The object kind of the kernel's idle tool: every kind.
constexpr int kIdleToolKind = static_cast<int>(0xFF000000u);
// The first registration of an id wins and modules load in name order: the
// name sorts before twKernel.so, whose hole tasks would otherwise take the
// recorded ids.
constexpr const char* kModuleBeforeKernel = "twARecordingTasks.so";

// Every field of a record but the reference count, the operation code and
// the object kind, which the tests look at apart.
auto Fields(const twTaskDataMeshHoleSelection& r)
{
  return std::make_tuple(r.taskId, r.status, r.flags, r.runMode, r.selectBy, r.pickLeft, r.pickTop, r.pickRight,
                         r.pickBottom, r.spare[0], r.spare[1], r.spare[2], r.pickTolerance, r.spareWord, r.spareSet,
                         r.pickX, r.pickY, r.pickMatrix, r.resultMesh, r.resultHole,
                         r.resultVertexIndex, r.resultSpare, r.resultAngle, r.resultVertex, r.resultScreenX,
                         r.resultScreenY, r.minSides, r.maxSides, r.spareTail);
}

auto Fields(const twTaskDataMeshHoleFill& r)
{
  return std::make_tuple(r.taskId, r.status, r.flags, r.runMode, r.meshIndex, r.holeId, r.expandRing,
                         r.smoothRings, r.holeVertexIndex, r.keepLargest, r.sharpAngle, r.fillAngle, r.useNormals,
                         r.retryStalled, r.retryNoCorner, r.repeatCount);
}

auto Fields(const twTaskDataAlignMesh& r)
{
  return std::make_tuple(r.taskId, r.status, r.flags, r.runMode, r.globalConvergenceMode, r.ignoreNormal,
                         r.convergenceRate, r.alignMeshIndex, r.useBoundaryPoint, r.samplingMethod, r.sampleRate,
                         r.trimPercent, r.iterationCount, r.icpMethod, r.searchMode, r.searchRange);
}

// Where a command takes its record, and whether it runs the task.
enum class Use { kNewRecord, kDefaultRecord, kOption };

class TaskApiRecordingTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host_.started());
    ASSERT_TRUE(host_.OpenView(kWidth, kHeight));
    twApp* app = twApi_GetApp(999);
    ASSERT_NE(app, nullptr);
    display_ = app->GetDisplayMgr();
    // The kernel is one per process and keeps the modules of its first
    // start: a second test in the same process finds none in its own root
    // (ctest runs each test alone).
    const auto recordingLog = Export<RecordingTaskLog* (*)()>("RecordingLog");
    ASSERT_NE(recordingLog, nullptr) << "the recording module is not the kernel's: one test per process";
    log_ = recordingLog();
    openGate_ = Export<void (*)()>("OpenRecordingGate");
    waitForGate_ = Export<void (*)()>("WaitForRecordingGate");
    ASSERT_NE(log_, nullptr);
    ASSERT_NE(openGate_, nullptr);
    ASSERT_NE(waitForGate_, nullptr);
    Redraw();
  }

  // A failed test must not leave the worker held.
  void TearDown() override
  {
    if (openGate_)
      openGate_();
  }

  template <class Fn>
  Fn Export(const char* symbol)
  {
    // Only the copy the kernel loaded: RTLD_NOLOAD finds it without loading
    // a second one, and the kernel's reference keeps it loaded.
    void* module = dlopen((host_.root() / "Plugins" / kModuleBeforeKernel).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!module)
      return nullptr;
    void* address = dlsym(module, symbol);
    dlclose(module);
    return reinterpret_cast<Fn>(address);
  }

  // Draws view 0, so that no redraw is pending.
  void Redraw()
  {
    ASSERT_EQ(twApi_ActivateContext(0, nullptr), 1);
    ASSERT_EQ(twApi_OnRedraw(0), 1);
    ASSERT_FALSE(display_->HasPendingRedraw(0));
  }

  template <class Record>
  static const Record* Default(int task)
  {
    return dynamic_cast<const Record*>(twApi_GetDefaultTaskData(task));
  }

  // Runs `command` and checks the road of its request: a new record made
  // for it (from the constructor, or a copy of the default record where
  // `fromDefault`), or the default record, reaches Execute once, run in the
  // caller's thread, stamped by the current tool, with `op` and the record
  // `expect(record)` makes of the record the command started from; a new
  // record is released once and deleted, a default record is never touched
  // by reference.  An option changes the default record that way and runs
  // nothing.  The view has a redraw pending after the command exactly
  // where `redraw`.
  template <class Record>
  void ExpectRoad(const std::string& what, const std::function<bool()>& command, int task, Use use, int op,
                  bool redraw, const std::function<void(Record&)>& expect, bool fromDefault = false)
  {
    SCOPED_TRACE(what);
    auto* found = dynamic_cast<Record*>(twApi_GetDefaultTaskData(task));
    ASSERT_NE(found, nullptr) << "the recording module registers the task";
    Record& defaults = *found;
    Record expected;
    if (use != Use::kNewRecord || fromDefault)
      expected = defaults;
    expected.taskId = task;
    expect(expected);
    const auto defaultFields = Fields(defaults);
    const int defaultOp = defaults.opCode;
    // The task manager's own reference pins a default record.
    const int pinned = defaults.refCount;
    const size_t runs = log_->runs.size();
    const size_t made = log_->madeFresh.size();
    const RecordCounts fresh = log_->fresh;
    const RecordCounts defaultCounts = log_->defaults;

    ASSERT_TRUE(command());

    EXPECT_EQ(display_->HasPendingRedraw(0), redraw);
    EXPECT_EQ(log_->defaults.addRefs, defaultCounts.addRefs) << "a default record is never held";
    EXPECT_EQ(log_->defaults.releases, defaultCounts.releases) << "a default record is never released";
    EXPECT_EQ(log_->defaults.deleted, 0);
    EXPECT_TRUE(log_->live.empty()) << "every new record is freed";

    if (use == Use::kOption) {
      EXPECT_EQ(log_->runs.size(), runs) << "an option runs nothing";
      EXPECT_EQ(log_->madeFresh.size(), made);
      EXPECT_EQ(Fields(defaults), Fields(expected));
      EXPECT_EQ(defaults.opCode, defaultOp);
      return;
    }

    ASSERT_EQ(log_->runs.size(), runs + 1);
    const RecordedRun& run = log_->runs.back();
    EXPECT_EQ(run.taskId, task);
    EXPECT_EQ(run.opCode, op);
    EXPECT_EQ(run.runMode, 2);
    EXPECT_EQ(run.targetKind, kIdleToolKind);
    EXPECT_EQ(run.thread, std::this_thread::get_id());
    ASSERT_NE(run.As<Record>(), nullptr);
    EXPECT_EQ(Fields(*run.As<Record>()), Fields(expected));
    if (use == Use::kNewRecord) {
      ASSERT_EQ(log_->madeFresh.size(), made + 1) << "one new record";
      EXPECT_EQ(run.record, log_->madeFresh.back());
      EXPECT_FALSE(run.onDefault);
      EXPECT_EQ(run.references, 1) << "held by the command alone while it runs";
      EXPECT_EQ(log_->fresh.addRefs, fresh.addRefs + 1);
      EXPECT_EQ(log_->fresh.releases, fresh.releases + 1) << "released once";
      EXPECT_EQ(log_->fresh.deleted, fresh.deleted + 1);
      EXPECT_EQ(Fields(defaults), defaultFields) << "the default record stays as it was";
      EXPECT_EQ(defaults.opCode, defaultOp);
    } else {
      EXPECT_EQ(log_->madeFresh.size(), made) << "no new record";
      EXPECT_TRUE(run.onDefault);
      EXPECT_EQ(run.record, static_cast<const twTaskData*>(&defaults));
      EXPECT_EQ(run.references, pinned) << "the command holds no reference";
      EXPECT_EQ(defaults.refCount, pinned);
      EXPECT_EQ(defaults.opCode, op) << "the code stays in the default record";
    }
  }

  ApiHost host_{{{TW_BASIC_PLUGIN, "Plugins/twBasic.so"},
                 {TW_KERNEL_PLUGIN, "Plugins/twKernel.so"},
                 {TW_RECORDING_PLUGIN, std::string("Plugins/") + kModuleBeforeKernel}}};
  twDisplayMgr* display_ = nullptr;
  RecordingTaskLog* log_ = nullptr;
  void (*openGate_)() = nullptr;
  void (*waitForGate_)() = nullptr;
};

using Selection = twTaskDataMeshHoleSelection;
using Fill = twTaskDataMeshHoleFill;
using Align = twTaskDataAlignMesh;

// Hole selection and filling run on new records copied from the default
// records, so the options the set commands keep there reach every run; an
// option given with the command goes to its new record only.
TEST_F(TaskApiRecordingTest, HoleCommandsRunOnNewRecordsCopiedFromTheDefaults)
{
  ExpectRoad<Selection>(
      "min sides", [] { return doSetHoleSelectionMinSide(5); }, kHoleSelectionTask, Use::kOption, 0, false,
      [](Selection& r) { r.minSides = 5; });
  Redraw();
  ExpectRoad<Selection>(
      "select all", [] { return doHoleSelectAll(); }, kHoleSelectionTask, Use::kNewRecord, 9, true,
      [](Selection&) {}, true);
  EXPECT_EQ(log_->runs.back().As<Selection>()->minSides, 5) << "a new record carries the default's size range";
  ASSERT_NE(Default<Selection>(kHoleSelectionTask), nullptr);
  EXPECT_EQ(Default<Selection>(kHoleSelectionTask)->minSides, 5);
  Redraw();

  ExpectRoad<Fill>(
      "expand ring", [] { return doSetExpandRingOnHole(3); }, kHoleFillTask, Use::kOption, 0, false,
      [](Fill& r) { r.expandRing = 3; });
  Redraw();
  ExpectRoad<Fill>(
      "fill selected", [] { return doFillSelectedHole(); }, kHoleFillTask, Use::kNewRecord, 5, true, [](Fill&) {},
      true);
  EXPECT_EQ(log_->runs.back().As<Fill>()->expandRing, 3) << "a new record carries the default's ring";
  Redraw();
  ExpectRoad<Fill>(
      "smooth hole", [] { return doSmoothHole(7); }, kHoleFillTask, Use::kNewRecord, 14, true,
      [](Fill& r) { r.smoothRings = 7; }, true);
  ASSERT_NE(Default<Fill>(kHoleFillTask), nullptr);
  EXPECT_EQ(Default<Fill>(kHoleFillTask)->smoothRings, 3) << "the smoothing rings go to the new record only";

  EXPECT_EQ(log_->fresh.made, 3);
  EXPECT_EQ(log_->fresh.deleted, 3);
}

// The alignment runs on its default record, with the options set on it
// before; the undo of the last pass, with the kernel idle, aborts nothing
// it has to wait for.
TEST_F(TaskApiRecordingTest, AlignmentCommandsRunOnTheDefaultRecord)
{
  ExpectRoad<Align>(
      "iterations", [] { return doSetICPIteration(17); }, kAlignTask, Use::kOption, 0, false,
      [](Align& r) { r.iterationCount = 17; });
  Redraw();
  ExpectRoad<Align>(
      "pairwise", [] { return doMeshICPAlign(); }, kAlignTask, Use::kDefaultRecord, twAlignOp::kPairwise, false,
      [](Align& r) { r.iterationCount = 17; });
  Redraw();
  ExpectRoad<Align>(
      "global", [] { return doGlobalAlign(); }, kAlignTask, Use::kDefaultRecord, twAlignOp::kGlobal, true,
      [](Align& r) { r.iterationCount = 17; });
  Redraw();
  ExpectRoad<Align>(
      "abort last", [] { return doMeshICPAbortLast(); }, kAlignTask, Use::kDefaultRecord, twAlignOp::kUndoLast,
      true, [](Align& r) { r.iterationCount = 17; });

  EXPECT_EQ(log_->fresh.made, 0) << "the alignment commands make no record";
  EXPECT_EQ(log_->runs.size(), 3u);
}

// A background run holds the kernel: the guarded alignment commands refuse
// without touching the default record or requesting anything, while an
// option still edits it.  Once the run has ended and its copy has gone
// back to the tool, the same command runs.
TEST_F(TaskApiRecordingTest, ABusyKernelRefusesTheGuardedAlignmentCommands)
{
  // The gate task's request as a host makes a background one: a new record
  // with run mode 1; the current tool runs a copy on the worker.
  twTaskData* request = twApi_CreateTaskData(kRecordingGateTask);
  ASSERT_NE(request, nullptr);
  request->AddRef();
  request->runMode = 1;
  ASSERT_EQ(twApi_OnTaskRequest(kRecordingGateTask, request, 0), 1);
  request->Release();
  waitForGate_();
  ASSERT_EQ(twApi_IsTaskComplete(), 0) << "the gate task holds the kernel";

  auto* found = dynamic_cast<Align*>(twApi_GetDefaultTaskData(kAlignTask));
  ASSERT_NE(found, nullptr);
  Align& defaults = *found;
  defaults.opCode = twAlignOp::kFinish;
  const auto before = Fields(defaults);
  const RecordCounts fresh = log_->fresh;
  const struct {
    const char* name;
    bool (*command)();
  } guarded[] = {
      {"doMeshICPSetup", doMeshICPSetup},
      {"doMeshMarkerAlign", doMeshMarkerAlign},
      {"doMeshICPAlign", doMeshICPAlign},
      {"doMeshICPFinish", doMeshICPFinish},
      {"doGlobalAlign", doGlobalAlign},
      {"doGlobalAlignWithMerge", doGlobalAlignWithMerge},
      {"doRemoveSelectedICPInfo", doRemoveSelectedICPInfo},
      {"doRemoveAllICPInfo", doRemoveAllICPInfo},
  };
  for (const auto& row : guarded) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(row.command());
    EXPECT_EQ(defaults.opCode, twAlignOp::kFinish) << "the code stays as it was";
    EXPECT_EQ(Fields(defaults), before);
    EXPECT_FALSE(display_->HasPendingRedraw(0));
  }
  EXPECT_TRUE(log_->runs.empty()) << "nothing reached a task";
  EXPECT_EQ(log_->fresh.made, fresh.made);

  ASSERT_TRUE(doSetICPIteration(9)) << "an option is not guarded";
  EXPECT_EQ(defaults.iterationCount, 9);

  // The worker ends once the gate opens; the next timer tick hands its copy
  // back to the tool, which releases it.
  openGate_();
  while (twApi_IsTaskComplete() != 1) {
    std::this_thread::yield();
  }
  ASSERT_EQ(twApi_OnTimer(-1), 1);
  ASSERT_EQ(log_->runs.size(), 1u);
  const RecordedRun& held = log_->runs.front();
  EXPECT_EQ(held.taskId, kRecordingGateTask);
  EXPECT_EQ(held.runMode, 1);
  EXPECT_NE(held.thread, std::this_thread::get_id()) << "run on the worker";
  EXPECT_NE(held.record, request) << "on a copy of the request";
  EXPECT_EQ(log_->fresh.made, 2);
  EXPECT_TRUE(log_->live.empty()) << "the request and its copy are both freed";
  EXPECT_EQ(log_->fresh.deleted, 2);

  Redraw();
  ExpectRoad<Align>(
      "pairwise when idle", [] { return doMeshICPAlign(); }, kAlignTask, Use::kDefaultRecord,
      twAlignOp::kPairwise, false, [](Align& r) { r.iterationCount = 9; });
}

}  // namespace
