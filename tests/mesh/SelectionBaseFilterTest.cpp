// The request filter and the completion handler of the mesh-tool base,
// called on a registered test tool directly: twApi_OnTaskRequest would
// wait while the kernel is busy, and "busy" is what several rows are about.
// The kernel is made busy by a background run of the probe's blocker task,
// which waits on the worker until the test lets it go.  The tasks behind
// the rows are the test module's spies: they note where they ran, on which
// record and with what, and answer what the row sets.

#include "MeshTestTool.h"
#include "MeshToolHost.h"
#include "MeshToolProbe.h"
#include "twApi.h"
#include "twApp.h"
#include "twTaskData.h"
#include "twTaskDataDecimateMesh.h"
#include "twTaskDataMeshSelection.h"
#include "twTaskDataSyncMesh.h"
#include "twTaskMgr.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using twTypeCode::kMeshes;
constexpr int kNone = -1;

enum class Where { None, Here, Worker };

struct FilterRow {
  const char* name;
  int taskId;
  bool withRecord;
  int opCode;
  int runMode;
  int scope;  // the record's scope word, where it has one
  bool busy;
  bool result;  // what the spy answers
  bool answer;  // what the filter must answer
  Where where;
  int onRequest;   // 1 ran on the request itself, 0 on a working copy, -1 either
  int copiedBack;  // 1 the run's result is in the request afterwards, 0 not, -1 either
};

// clang-format off
const FilterRow kRows[] = {
    // name                             task    rec    op rm sc busy   result answer where          req  back
    {"unit conversion op 1 fails",       4,      true,  1, 2, 0, false, false, false, Where::Here,   1,  -1},
    {"unit conversion op 1",             4,      true,  1, 2, 0, false, true,  true,  Where::Here,   1,  -1},
    {"unit conversion busy",             4,      true,  0, 2, 0, true,  true,  false, Where::None,  -1,   0},
    {"unit conversion op 2",             4,      true,  2, 2, 0, false, true,  true,  Where::Worker, 0,  -1},
    {"scene unit set",                   4,      true,  0, 2, 0, false, true,  true,  Where::Here,   1,  -1},
    {"unit conversion without record",   4,      false, 0, 2, 0, false, true,  false, Where::None,  -1,  -1},
    {"scene unit conversion",            4,      true,  3, 2, 0, false, true,  true,  Where::Here,   1,  -1},
    {"scene unit conversion fails",      4,      true,  3, 2, 0, false, false, false, Where::Here,   1,  -1},
    {"scene unit conversion busy",       4,      true,  3, 2, 0, true,  true,  false, Where::None,  -1,   0},
    {"smooth busy",                      0x200C, true,  0, 2, 0, true,  true,  false, Where::None,  -1,   0},
    {"smooth",                           0x200C, true,  0, 2, 0, false, true,  true,  Where::Worker, 0,  -1},
    {"smooth without record",            0x200C, false, 0, 2, 0, false, true,  false, Where::None,  -1,  -1},
    {"sculpt run mode 0",                0x200D, true,  0, 0, 0, false, true,  true,  Where::Here,   0,   1},
    {"sculpt run mode 0 fails",          0x200D, true,  0, 0, 0, false, false, false, Where::Here,   0,  -1},
    {"sculpt run mode 1 busy",           0x200D, true,  0, 1, 0, true,  true,  false, Where::None,  -1,   0},
    {"sculpt run mode 2 busy",           0x200D, true,  0, 2, 0, true,  true,  false, Where::None,  -1,   0},
    {"sculpt run mode 1",                0x200D, true,  0, 1, 0, false, true,  true,  Where::Worker, 0,  -1},
    {"sculpt run mode 2",                0x200D, true,  0, 2, 0, false, true,  true,  Where::Worker, 0,  -1},
    {"sculpt run mode 3",                0x200D, true,  0, 3, 0, false, true,  false, Where::None,  -1,   0},
    {"sculpt without record",            0x200D, false, 0, 0, 0, false, true,  false, Where::None,  -1,  -1},
    {"decimate op 3",                    0x2012, true,  3, 2, 0, false, true,  true,  Where::Here,   1,  -1},
    {"decimate op 3 fails",              0x2012, true,  3, 2, 0, false, false, false, Where::Here,   1,  -1},
    {"decimate op 1 fails",              0x2012, true,  1, 2, 0, false, false, false, Where::Here,   1,  -1},
    {"decimate op 5 busy",               0x2012, true,  5, 2, 0, true,  true,  false, Where::None,  -1,   0},
    {"decimate op 0 busy",               0x2012, true,  0, 2, 0, true,  true,  false, Where::None,  -1,   0},
    {"decimate op 5",                    0x2012, true,  5, 2, 0, false, true,  true,  Where::Worker, 0,  -1},
    {"subdivide busy",                   0x2013, true,  0, 2, 0, true,  true,  false, Where::None,  -1,   0},
    {"subdivide",                        0x2013, true,  0, 2, 0, false, true,  true,  Where::Worker, 0,  -1},
    {"copy busy",                        0x2014, true,  0, 2, 0, true,  true,  false, Where::None,  -1,   0},
    {"copy",                             0x2014, true,  0, 2, 0, false, true,  true,  Where::Worker, 0,  -1},
    {"copy without record",              0x2014, false, 0, 2, 0, false, true,  false, Where::None,  -1,  -1},
    {"extend",                           0x2015, true,  0, 2, 0, false, true,  true,  Where::Here,   0,   1},
    {"extend fails",                     0x2015, true,  0, 2, 0, false, false, false, Where::Here,   0,  -1},
    {"morph",                            0x202C, true,  0, 2, 0, false, true,  true,  Where::Here,   0,   1},
    {"quad mesh",                        0x201B, true,  0, 2, 0, false, true,  true,  Where::Here,   0,   1},
    {"merge busy",                       0x201D, true,  0, 2, 0, true,  true,  false, Where::None,  -1,   0},
    {"merge",                            0x201D, true,  0, 2, 0, false, true,  true,  Where::Worker, 0,  -1},
    {"merge without record",             0x201D, false, 0, 2, 0, false, true,  false, Where::None,  -1,  -1},
    {"reverse orientation busy",         0x2021, true,  0, 2, 0, true,  true,  false, Where::None,  -1,   0},
    {"reverse orientation",              0x2021, true,  0, 2, 0, false, true,  true,  Where::Worker, 0,  -1},
    {"sync, whole scope",                0x2026, true,  0, 2, 1, false, true,  true,  Where::Here,   0,   1},
    {"sync, whole scope fails",          0x2026, true,  0, 2, 1, false, false, false, Where::Here,   0,  -1},
    {"sync, selection without any",      0x2026, true,  0, 2, 0, false, true,  false, Where::None,  -1,   0},
    {"per-vertex attribute",             0x2032, true,  0, 2, 0, false, true,  true,  Where::Here,   1,  -1},
    {"per-vertex attribute fails",       0x2032, true,  0, 2, 0, false, false, false, Where::Here,   1,  -1},
    {"plane section busy",               0x5001, true,  0, 2, 0, true,  true,  false, Where::None,  -1,   0},
    {"plane section",                    0x5001, true,  0, 2, 0, false, true,  true,  Where::Worker, 0,  -1},
    {"other id, run mode 2",             MeshToolProbe::kPlainTask, true, 0, 2, 0, false, true,  true,  Where::Here,  -1, -1},
    {"other id, run mode 0 fails",       MeshToolProbe::kPlainTask, true, 0, 0, 0, false, false, false, Where::Here,  -1, -1},
    {"other id, run mode 1",             MeshToolProbe::kPlainTask, true, 0, 1, 0, false, true,  true,  Where::Worker, 0, -1},
    {"other id, run mode 1 busy",        MeshToolProbe::kPlainTask, true, 0, 1, 0, true,  true,  false, Where::None,  -1,  0},
};
// clang-format on

class SelectionBaseFilterTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host_.Ready());
    probe_ = host_.Probe();
    ASSERT_NE(probe_, nullptr);
    ASSERT_TRUE(host_.SetTool(kModeOneTool));
    ASSERT_TRUE(host_.Redraw());
    tool_ = host_.Tool(kModeOneTool);
    ASSERT_NE(tool_, nullptr);
    app_ = host_.App();
    tasks_ = app_->GetTaskMgr();
  }

  // A background run of the blocker holds the kernel busy until Unblock.
  void Block()
  {
    twTaskData* record = tasks_->CreateTaskData(MeshToolProbe::kBlockerTask);
    ASSERT_NE(record, nullptr);
    record->AddRef();
    ASSERT_EQ(tasks_->RunTaskInBackground(kModeOneTool, MeshToolProbe::kBlockerTask, record),
              MeshToolProbe::kBlockerTask);
    ASSERT_TRUE(app_->IsBusy());
  }
  void Unblock()
  {
    probe_->Release(MeshToolProbe::kBlockerTask);
    host_.Pump();
    probe_->Hold(MeshToolProbe::kBlockerTask);
  }

  MeshToolHost host_;
  MeshToolProbe* probe_ = nullptr;
  MeshTestTool* tool_ = nullptr;
  twApp* app_ = nullptr;
  twTaskMgr* tasks_ = nullptr;
};

TEST_F(SelectionBaseFilterTest, EachTaskRunsHereInTheBackgroundOrNotAtAllAndTheAnswerSaysWhich)
{
  const std::thread::id here = std::this_thread::get_id();
  for (const FilterRow& row : kRows) {
    SCOPED_TRACE(row.name);
    probe_->Clear();
    probe_->SetResult(row.taskId, row.result);
    twTaskData* request = nullptr;
    if (row.withRecord) {
      request = tasks_->CreateTaskData(row.taskId);
      ASSERT_NE(request, nullptr);
      request->AddRef();
      request->opCode = row.opCode;
      request->runMode = row.runMode;
      request->targetKind = 0x19000000;
      request->status = 0;
      if (auto* sync = dynamic_cast<twTaskDataSyncMesh*>(request))
        sync->scope = row.scope;
    }
    if (row.busy)
      Block();
    const bool answer = tool_->OnTaskRequest(row.taskId, request, false);
    if (row.busy)
      Unblock();
    host_.Pump();

    EXPECT_EQ(answer, row.answer);
    const std::vector<MeshToolProbe::Run> runs = probe_->RunsOf(row.taskId);
    if (row.where == Where::None) {
      EXPECT_TRUE(runs.empty()) << "ran " << runs.size() << " times";
    } else {
      ASSERT_FALSE(runs.empty()) << "never ran";
      const MeshToolProbe::Run& run = runs.front();
      if (row.where == Where::Here) {
        EXPECT_EQ(run.thread, here) << "ran on another thread";
      } else {
        EXPECT_NE(run.thread, here) << "ran in the caller's thread";
      }
      EXPECT_EQ(run.targetKind, kMeshes) << "the tool's kind goes into the record";
      if (row.onRequest == 1) {
        EXPECT_EQ(run.record, request) << "ran on a copy";
      } else if (row.onRequest == 0) {
        EXPECT_NE(run.record, request) << "ran on the request itself";
      }
    }
    if (request) {
      EXPECT_EQ(request->targetKind, kMeshes);
      if (row.copiedBack == 1) {
        EXPECT_GE(request->status, MeshToolProbe::kRunMark) << "the result was not copied back";
      } else if (row.copiedBack == 0) {
        EXPECT_EQ(request->status, 0) << "the request was changed";
      }
      request->Release();
    }
    probe_->SetResult(row.taskId, true);
  }
}

// Without a record nothing can run: the selection answers true as it
// always has, the tasks that need a record refuse.
TEST_F(SelectionBaseFilterTest, ASelectionRequestRunsHereOnACopyAndReportsTheSelection)
{
  probe_->Clear();
  twTaskData* request = tasks_->CreateTaskData(0x2002);
  ASSERT_NE(request, nullptr);
  request->AddRef();
  request->opCode = 22;  // clear the face selection
  EXPECT_TRUE(tool_->OnTaskRequest(0x2002, request, false));
  const auto reports = probe_->CallsOf(kModeOneTool, "ReportSelection");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].x, -1.0f);
  EXPECT_EQ(reports[0].y, -1.0f);
  EXPECT_TRUE(tool_->OnTaskRequest(0x2002, nullptr, false));
  request->Release();
}

// The quad-mesh run clears the face selection with the tool's second
// selection record and reports it.
TEST_F(SelectionBaseFilterTest, AQuadMeshRunClearsTheFaceSelectionAndReportsIt)
{
  ASSERT_NE(tool_->selectionData2, nullptr);
  probe_->Clear();
  twTaskData* request = tasks_->CreateTaskData(0x201B);
  ASSERT_NE(request, nullptr);
  request->AddRef();
  EXPECT_TRUE(tool_->OnTaskRequest(0x201B, request, false));
  EXPECT_EQ(tool_->selectionData2->opCode, 22);
  EXPECT_EQ(tool_->selectionData2->targetKind, kMeshes);
  EXPECT_EQ(probe_->CallsOf(kModeOneTool, "ReportSelection").size(), 1u);
  request->Release();
}

// A sync run outside a waiting request leaves the managers' refresh for
// the tool's exit; a waiting one refreshes at once.
TEST_F(SelectionBaseFilterTest, ASyncRunMarksTheRefreshForExitUnlessTheRequesterWaits)
{
  for (const bool wait : {false, true}) {
    SCOPED_TRACE(wait);
    tool_->SetPending(false, false);
    auto* request = dynamic_cast<twTaskDataSyncMesh*>(tasks_->CreateTaskData(0x2026));
    ASSERT_NE(request, nullptr);
    request->AddRef();
    request->scope = 1;
    EXPECT_TRUE(tool_->OnTaskRequest(0x2026, request, wait));
    EXPECT_EQ(tool_->RefreshPending(), !wait);
    request->Release();
  }
}

// --- Completion ---------------------------------------------------------------------------------

struct DoneRow {
  int taskId;
  bool reportsCounts;
  bool clearsRefresh;  // the pending managers' refresh of a mesh tool
};

const DoneRow kDoneRows[] = {
    {4, false, true},           {0x200B, false, false},       {0x200C, false, true},
    {0x200D, false, true},      {0x2012, true, false},        {0x2013, true, false},
    {0x201D, true, false},      {0x2021, true, false},        {0x2014, false, false},
    {0x5001, false, false},     {MeshToolProbe::kPlainTask, false, false},
};

TEST_F(SelectionBaseFilterTest, TheEndOfEachBackgroundRunIsHandledAndItsRecordReleased)
{
  const std::thread::id here = std::this_thread::get_id();
  for (const DoneRow& row : kDoneRows) {
    SCOPED_TRACE(::testing::Message() << std::hex << row.taskId);
    probe_->Clear();
    tool_->SetPending(true, false);
    twTaskData* record = tasks_->CreateTaskData(row.taskId);
    ASSERT_NE(record, nullptr);
    record->targetKind = kMeshes;
    record->AddRef();
    record->AddRef();
    EXPECT_TRUE(tool_->OnTaskDone(row.taskId, record, 0));
    EXPECT_EQ(record->refCount, 1) << "the delivered record is released once";
    EXPECT_EQ(probe_->CallsOf(kModeOneTool, "ReportCounts").size(), row.reportsCounts ? 1u : 0u);
    EXPECT_EQ(tool_->RefreshPending(), !row.clearsRefresh);
    if (row.taskId == 0x2012) {
      // The finishing pass of the decimation, here, on the delivered record.
      const auto runs = probe_->RunsOf(0x2012);
      ASSERT_EQ(runs.size(), 1u);
      EXPECT_EQ(runs[0].thread, here);
      EXPECT_EQ(runs[0].record, record);
      EXPECT_EQ(runs[0].opCode, 2);
      EXPECT_EQ(runs[0].option, 1);
    }
    record->Release();
  }
  // Without a record the rows that read one end at once.
  for (const int id : {0x200B, 0x200C, 0x2012}) {
    probe_->Clear();
    EXPECT_TRUE(tool_->OnTaskDone(id, nullptr, 0)) << std::hex << id;
    EXPECT_TRUE(probe_->Runs().empty());
  }
}

}  // namespace

namespace {

// Through the host's own road: the request reaches the current tool, the
// background run ends on the worker, and the timer hands its end to the
// tool, which then drops the refresh it had pending.
TEST_F(SelectionBaseFilterTest, ABackgroundRunRequestedByTheHostEndsInTheToolOnTheTimer)
{
  probe_->Clear();
  tool_->SetPending(true, false);
  twTaskData* request = twApi_CreateTaskData(0x200C);
  ASSERT_NE(request, nullptr);
  request->AddRef();
  EXPECT_EQ(twApi_OnTaskRequest(0x200C, request, 0), 1);
  while (twApi_IsTaskComplete() != 1) {
  }
  EXPECT_TRUE(tool_->RefreshPending()) << "nothing is delivered before the timer";
  host_.Pump();
  EXPECT_FALSE(tool_->RefreshPending());
  const auto runs = probe_->RunsOf(0x200C);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NE(runs[0].thread, std::this_thread::get_id());
  EXPECT_NE(runs[0].record, request);
  request->Release();
}

}  // namespace

namespace {

// The delete request by the tool's kind: constrained meshes here (the
// answer is the task's own), meshes in the background unless busy, any
// other kind not at all.
TEST_F(SelectionBaseFilterTest, ADeleteRequestRunsByTheToolsKind)
{
  // What the task itself answers for a constrained-mesh request.
  twTaskData* probeRecord = tasks_->CreateTaskData(0x200B);
  ASSERT_NE(probeRecord, nullptr);
  probeRecord->AddRef();
  probeRecord->opCode = 4;
  probeRecord->targetKind = MeshTestTool::kKinds[1];
  const bool constrainedAnswer = tasks_->RunTask(0x200B, probeRecord);
  probeRecord->Release();
  struct Row {
    int kindIndex;  // into MeshTestTool::kKinds
    bool busy;
    bool answer;
  };
  for (const Row& row : {Row{0, true, false}, Row{0, false, true}, Row{1, false, constrainedAnswer},
                         Row{2, false, false}, Row{3, false, false}}) {
    SCOPED_TRACE(::testing::Message() << std::hex << MeshTestTool::kKinds[row.kindIndex] << " busy " << row.busy);
    const int id = MeshTestTool::kKindToolId + row.kindIndex;
    ASSERT_TRUE(host_.SetTool(id));
    MeshTestTool* tool = host_.Tool(id);
    twTaskData* request = tasks_->CreateTaskData(0x200B);
    ASSERT_NE(request, nullptr);
    request->AddRef();
    request->opCode = 4;  // only empty meshes go
    if (row.busy) {
      twTaskData* record = tasks_->CreateTaskData(MeshToolProbe::kBlockerTask);
      record->AddRef();
      ASSERT_EQ(tasks_->RunTaskInBackground(id, MeshToolProbe::kBlockerTask, record), MeshToolProbe::kBlockerTask);
    }
    EXPECT_EQ(tool->OnTaskRequest(0x200B, request, false), row.answer);
    if (row.busy)
      Unblock();
    host_.Pump();
    EXPECT_EQ(request->targetKind, MeshTestTool::kKinds[row.kindIndex]);
    request->Release();
  }
}

}  // namespace
