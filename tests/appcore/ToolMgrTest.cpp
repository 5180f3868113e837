// The tool manager, driven with a real application object on a scratch
// plug-in root that holds the journal-tool module (tests/appcore/plugins/
// ToolsPlugin.cpp):
//   0x3000 A (group 0)   0x3001 B, 0x3002 C (group 7)   0x3005 Editor (backup mode 9)
//   0x3004 and 0x3006 the same tool Twice   0 Zero (must lose to the idle tool)
//   0x1001, 0x100f, 0x1003 navigation tools; two cameras and camera task 0
//   (the input tests use them)
// The manager under test is built around a journal idle tool, so that the
// calls tool 0 gets land in the same journal as the module's; the
// application's own manager, with the kernel's idle tool, is used where a
// test says so.  Every test gets a fresh copy of the module, hence fresh
// tools and an empty journal.

#include "TestFakes.h"
#include "TestTasks.h"
#include "twTestOutput.h"
#include "twAppImpl.h"
#include "twPluginLoader.h"
#include "twPluginMaps.h"
#include "twStringConv.h"
#include "twTaskMgrImpl.h"
#include "twToolMgrImpl.h"
#include "twToolNull.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Journal = std::vector<std::string>;

// Registry ids of the module's tools. kTwiceLow and kTwiceHigh lead to one and the same object, so
// asking the manager for the current tool's id cannot tell which of the two was used to select it.
constexpr int kB = 0x3001, kC = 0x3002, kTwiceLow = 0x3004, kEditor = 0x3005, kTwiceHigh = 0x3006;
// No tool is registered under this id, so selecting it takes the manager's fallback to tool 0.
constexpr int kUnregistered = 0x9999;

// The start shared by the failure reports of the notices. Tests look for it with rfind(prefix, 0),
// which matches only at position 0 and leaves the line number after it unchecked.
const std::string kFailedPrefix = "ToolMgr failes twToolMgrImpl.cpp, line ";

// A record that counts its own deletion, to see that each delivered record
// goes back to the tool exactly once.
struct CountedRecord : twTaskData {
  // The counter belongs to the test and must outlive the record, because the destructor writes
  // through this pointer. The constructor takes a reference for whoever the record is handed to.
  explicit CountedRecord(int* deleted) : deleted(deleted) { AddRef(); }
  ~CountedRecord() override { ++*deleted; }
  int* deleted;
};

// Holds one application and, beside it, the manager under test. Both ask the same module for
// tools, so the module builds two sets of them, and all of them write to one journal. The tests
// look at the set in offered_, which is the one manager_ uses.
class ToolMgrTest : public ::testing::Test {
protected:
  // The order matters: the module must lie in the Plugins directory before the application starts,
  // the application must exist before the manager that is given a pointer to it, and the tool map
  // is read only after both have asked for theirs. An ASSERT in here ends SetUp alone; GoogleTest
  // then skips the test body but still runs TearDown.
  void SetUp() override
  {
    // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/twToolMgrTestXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr) << std::strerror(errno);
    root_ = pattern;
    std::ofstream(root_ + "/libtwAppCore.so") << "x";
    fs::create_directory(root_ + "/Plugins");
    // The dynamic loader tells libraries apart by file and not by content. A copy in a new
    // directory is therefore loaded as a library of its own, with its own static variables.
    const std::string module = root_ + "/Plugins/twTools.so";
    fs::copy_file(std::string(TW_TEST_PLUGIN_DIR) + "/twTestTools.so", module);
    // The flag has to be set before SetUp runs, so a derived fixture sets it in its constructor.
    if (with_tasks_)
      fs::copy_file(std::string(TW_TEST_PLUGIN_DIR) + "/twTestTasks.so", root_ + "/Plugins/twTasks.so");
    // The pointer leads into the module's own storage. It is fetched before the application
    // starts, so that the entries made during start-up can be dropped below.
    journal_ = twLoadPluginEntry<Journal>(twUtf8ToWide(module), "ToolsJournal");
    ASSERT_NE(journal_, nullptr);

    // Start-up output is captured and thrown away. GoogleTest allows one stdout capture at a time,
    // so this one is closed again before the test body runs.
    testing::internal::CaptureStdout();
    app_ = std::make_unique<twAppImpl>(999, twUtf8ToWide(root_).c_str());
    app_->Initialize();
    Take();  // the display manager setting up the module's cameras
    // The plain pointer is taken before the move; after it the local unique_ptr is empty and the
    // manager holds the tool.
    auto idle = std::make_unique<twTestJournalTool>("Idle", journal_);
    idle_ = idle.get();
    manager_ = std::make_unique<twToolMgrImpl>(app_.get(), twUtf8ToWide(root_), std::move(idle));
    testing::internal::GetCapturedStdout();
    // The manager under test was the last to ask for the module's tools.
    offered_ = *twLoadPluginEntry<twToolMap>(twUtf8ToWide(module), "LastToolMap");
    // Keeps what the constructor made the tools do for the first test and leaves the journal empty
    // for every test.
    construction_ = Take();
  }

  void TearDown() override
  {
    // The manager was built with a pointer to the application, so it goes first. The directory
    // with the module file is removed last.
    manager_.reset();
    app_.reset();
    fs::remove_all(root_);
  }

  // An id the module did not offer makes at() throw, and a tool of another type makes the
  // reference cast throw, so a wrong id fails the test instead of giving a null pointer. Id 0
  // gives the module's own tool 0, not idle_.
  twTestJournalTool& Tool(int id) { return dynamic_cast<twTestJournalTool&>(*offered_.at(id)); }

  // The journal since the last look.
  Journal Take()
  {
    // Swapping the contents leaves the journal object where it is, so the pointers the tools hold
    // to it stay valid.
    Journal taken;
    taken.swap(*journal_);
    return taken;
  }

  // Makes `id` the single base tool and forgets what that took.
  void Select(int id)
  {
    // Forced, because an unforced call is refused when the tool is already current, and the test
    // would then start without a fresh Enter and Activate.
    manager_->SetTool(id, true, 1);
    Take();
  }

  std::string Printed(const std::function<void()>& action) { return twPrinted(action); }

  // Asked after calls in which a tool fails as well, where a lock that was not given back would
  // otherwise go unnoticed until a later call.
  bool AppLockIsFree() { return twAppLockIsFree(*app_); }

  // Set by fixtures that also need the scripted tasks of the task tests.
  bool with_tasks_ = false;
  std::string root_;
  twToolMap offered_;
  Journal* journal_ = nullptr;
  std::unique_ptr<twAppImpl> app_;
  // Borrowed from manager_ and dangling once that is reset.
  twTestJournalTool* idle_ = nullptr;
  std::unique_ptr<twToolMgrImpl> manager_;
  Journal construction_;
};

TEST_F(ToolMgrTest, ToolZeroIsTheKernelsIdleToolAndAModulesToolZeroIsIgnored)
{
  auto* kernel_tools = dynamic_cast<twToolMgrImpl*>(app_->GetToolMgr());
  ASSERT_NE(kernel_tools, nullptr);
  EXPECT_NE(dynamic_cast<twToolNull*>(kernel_tools->Tools().at(0)), nullptr);
  EXPECT_EQ(kernel_tools->GetCurrentToolID(), 0) << "current from start-up on";
  EXPECT_EQ(kernel_tools->GetCurrentTool(), kernel_tools->Tools().at(0));
  EXPECT_NE(dynamic_cast<twTestJournalTool*>(kernel_tools->Tools().at(kA)), nullptr)
      << "the module's other tools are registered";
  EXPECT_TRUE(kernel_tools->HasPendingWork());

  EXPECT_EQ(manager_->Tools().at(0), idle_);
  EXPECT_EQ(Tool(0).calls, "") << "tool 0 of a module is not even told its id";
  EXPECT_EQ(idle_->GetID(), 0);
  EXPECT_EQ(construction_, (Journal{"Idle.Enter(0)", "Idle.Activate(-1)"}))
      << "the constructor selects tool 0, which is entered; the module's tool 0 gets nothing";
}

// Each row starts from a freshly entered tool, makes one SetTool call and compares the whole
// journal, so a missing, additional or misplaced call fails the row.
TEST_F(ToolMgrTest, SetToolEmptiesTheStackAndPushesTheChosenTool)
{
  struct Row {
    const char* name;
    int from, to;
    bool force;
    bool answer;
    Journal calls;
    // The id the manager reports afterwards, which need not be the one asked for: an unregistered
    // id ends as 0 and kTwiceHigh as kTwiceLow.
    int current;
  };
  // The number after Exit and Enter is 1 only when the old and the new tool share a group other
  // than 0: B to C are both in group 7 and get 1, A to B go from 0 to 7 and get 0. Activate
  // carries the backup mode held from an earlier tool, or -1 for none. In the last row the editor
  // has mode 9, so it is committed before Exit and A is activated with 9.
  const Row rows[] = {
      {"a registered tool: the old one exits, the new one enters and is activated", 0, kA, false, true,
       {"Idle.Exit(0)", "A.Enter(0)", "A.Activate(-1)"}, kA},
      {"both in group 7: Exit and Enter are told so", kB, kC, false, true,
       {"B.Exit(1)", "C.Enter(1)", "C.Activate(-1)"}, kC},
      {"into group 7 from group 0", kA, kB, false, true, {"A.Exit(0)", "B.Enter(0)", "B.Activate(-1)"}, kB},
      {"out of group 7 into group 0", kB, kA, false, true, {"B.Exit(0)", "A.Enter(0)", "A.Activate(-1)"}, kA},
      {"the current tool again is refused", kA, kA, false, false, {}, kA},
      {"the current tool again, forced", kA, kA, true, true, {"A.Exit(0)", "A.Enter(0)", "A.Activate(-1)"}, kA},
      {"tool 0 by its id is entered", kA, 0, false, true, {"A.Exit(0)", "Idle.Enter(0)", "Idle.Activate(-1)"}, 0},
      {"an unregistered id gives tool 0 without Enter or Activate", kA, kUnregistered, false, true, {"A.Exit(0)"},
       0},
      {"a tool under two ids answers the smaller id", 0, kTwiceHigh, false, true,
       {"Idle.Exit(0)", "Twice.Enter(0)", "Twice.Activate(-1)"}, kTwiceLow},
      {"a tool with a backup mode commits before it exits; the next base tool gets the mode held", kEditor, kA,
       false, true, {"Editor.Commit", "Editor.Exit(0)", "A.Enter(0)", "A.Activate(9)"}, kA},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    manager_->Clear();  // forgets the backup mode an earlier row left held
    Select(row.from);
    // Presses button 0, which makes its state 0. Finding 1 after SetTool then shows that the call
    // reset it, even in the row where the call itself is refused.
    manager_->OnMouseButton(0, 0, {1, 1});
    Take();

    EXPECT_EQ(manager_->SetTool(row.to, row.force, 1), row.answer);
    EXPECT_EQ(Take(), row.calls);
    EXPECT_EQ(manager_->GetCurrentToolID(), row.current);
    EXPECT_EQ(manager_->GetCurrentTool(), manager_->Tools().at(row.current));
    EXPECT_EQ(manager_->GetMouseButtonState(0), 1) << "a held button is forgotten, refused or not";
    EXPECT_TRUE(AppLockIsFree());
  }
}

// A failing call still appears in the journal, since the tool notes it before it fails. What shows
// the effect of a failure is the call missing after it.
TEST_F(ToolMgrTest, FailingToolsAreReportedAndTheSwitchGoesOn)
{
  struct Row {
    const char* name;
    int from;
    int failing_tool;
    const char* failing_call;
    int to;
    Journal calls;
    std::string printed;  // its start; the line number follows
  };
  // When the editor's Commit fails its Exit is left out, yet its mode 9 is still held and reaches
  // A. A failing Enter likewise costs C its Activate, but the switch stands, SetTool answers true
  // and nothing is printed. The exit reports give the tool id in hexadecimal.
  const Row rows[] = {
      {"Exit fails", kA, kA, "Exit", kB, {"A.Exit(0)", "B.Enter(0)", "B.Activate(-1)"},
       "ToolMgr tool 3000 (exit) failes twToolMgrImpl.cpp, line "},
      {"the commit before Exit fails: no Exit", kEditor, kEditor, "Commit", kA,
       {"Editor.Commit", "A.Enter(0)", "A.Activate(9)"}, "ToolMgr tool 3005 (exit) failes twToolMgrImpl.cpp, line "},
      {"Enter fails: ignored, the tool is current without Activate", kB, kC, "Enter", kC, {"B.Exit(1)", "C.Enter(1)"},
       ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    manager_->Clear();
    Select(row.from);
    // Armed only after Select, which would otherwise run into the failure itself, and disarmed
    // right after the call so that the next row's Select is undisturbed.
    Tool(row.failing_tool).failing = {row.failing_call};
    const std::string printed = Printed([&] { EXPECT_TRUE(manager_->SetTool(row.to, false, 1)); });
    Tool(row.failing_tool).failing.clear();

    EXPECT_EQ(Take(), row.calls);
    EXPECT_EQ(manager_->GetCurrentToolID(), row.to);
    // The empty case needs a comparison of its own: every text starts with an empty prefix, so the
    // check below would accept any output.
    if (row.printed.empty())
      EXPECT_EQ(printed, "");
    else
      EXPECT_EQ(printed.rfind(row.printed, 0), 0u) << printed;
    EXPECT_TRUE(AppLockIsFree());
  }
}

TEST_F(ToolMgrTest, SavedStatesSelectTheirToolAgain)
{
  Select(kA);
  EXPECT_EQ(manager_->SaveState(5), 5);
  Select(kB);

  manager_->SetState(5);
  EXPECT_EQ(Take(), (Journal{"B.Exit(0)", "A.Enter(0)", "A.Activate(-1)"}));
  EXPECT_EQ(manager_->GetCurrentToolID(), kA);

  manager_->SetState(6);
  EXPECT_EQ(Take(), Journal{}) << "a state never saved changes nothing";

  // B is made current first because state 5 stands for A. With A still current, a state wrongly
  // kept could go unnoticed, as restoring it might change nothing.
  Select(kB);
  manager_->DeleteState(5);
  manager_->SetState(5);
  EXPECT_EQ(Take(), Journal{});
  EXPECT_EQ(manager_->GetCurrentToolID(), kB);

  // A state saved with an unregistered id's fallback brings tool 0 back, entered.
  Select(kUnregistered);
  manager_->SaveState(8);
  Select(kA);
  manager_->SetState(8);
  EXPECT_EQ(Take(), (Journal{"A.Exit(0)", "Idle.Enter(0)", "Idle.Activate(-1)"}));
}

TEST_F(ToolMgrTest, ClearKeepsTheCurrentToolAndForgetsStatesAndBackupModes)
{
  Select(kEditor);
  // A is activated with mode 9 here, but Select drops that entry. The mode outlasts this switch
  // and would go to the next base tool too.
  Select(kA);  // the editor's backup mode is now held
  manager_->SaveState(3);

  manager_->Clear();
  EXPECT_EQ(Take(), Journal{}) << "no tool is exited, entered or told";
  EXPECT_EQ(manager_->GetCurrentToolID(), kA);
  EXPECT_TRUE(manager_->HasPendingWork());

  // Clear leaves the stack usable: the tool that stayed current is exited in the normal way, and B
  // gets -1 instead of 9.
  manager_->SetTool(kB, false, 1);
  EXPECT_EQ(Take(), (Journal{"A.Exit(0)", "B.Enter(0)", "B.Activate(-1)"}))
      << "the held mode is forgotten: without Clear B would be activated with 9";
  manager_->SetState(3);
  EXPECT_EQ(Take(), Journal{}) << "saved states are gone";
  EXPECT_EQ(manager_->GetCurrentToolID(), kB);
}

// The bracket is a push followed by a pop, and the base tool stays below the idle tool in between.
// It is therefore suspended and resumed, not exited and entered.
TEST_F(ToolMgrTest, FileLoadingPutsTheIdleToolOnTopOfTheCurrentToolAndTakesItOff)
{
  struct Row {
    const char* name;
    int base;
    const char* failing_call;  // of the base tool, or null
    Journal calls;
    // 0 when the idle tool was pushed, otherwise the id of the base tool that stayed on top.
    int current_while_loading;
    std::string printed;  // its start; the line number follows
  };
  // OnFileLoading comes before Suspend and OnFileLoaded after Resume, so the base tool gets both
  // notices while it is the active one. When Suspend fails nothing is pushed, and the pop must
  // notice this: it calls neither Idle.Exit nor Resume but still sends OnFileLoaded. A failing
  // Resume does not keep OnFileLoaded back either.
  const Row rows[] = {
      {"a module tool is suspended and resumed around the idle tool", kA, nullptr,
       {"A.OnFileLoading", "A.Suspend", "Idle.Enter(0)", "Idle.Activate(-1)", "Idle.Exit(0)", "A.Resume",
        "A.OnFileLoaded"},
       0, ""},
      {"the idle tool is activated with the backup mode of the tool below", kEditor, nullptr,
       {"Editor.OnFileLoading", "Editor.Suspend", "Idle.Enter(0)", "Idle.Activate(9)", "Idle.Exit(0)",
        "Editor.Resume", "Editor.OnFileLoaded"},
       0, ""},
      {"with the idle tool current nothing is pushed, and the pop leaves it current", 0, nullptr,
       {"Idle.OnFileLoading", "Idle.OnFileLoaded"}, 0, ""},
      {"a failing Suspend pushes nothing, and the pop leaves the base tool", kA, "Suspend",
       {"A.OnFileLoading", "A.Suspend", "A.OnFileLoaded"}, kA,
       "Push tool (File loading) failed twToolMgrImpl.cpp, line "},
      {"a failing Resume is reported and the bracket completes", kA, "Resume",
       {"A.OnFileLoading", "A.Suspend", "Idle.Enter(0)", "Idle.Activate(-1)", "Idle.Exit(0)", "A.Resume",
        "A.OnFileLoaded"},
       0, "ToolMgr PopTool (resume) failes twToolMgrImpl.cpp, line "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Select(row.base);
    // Tool(0) would be the module's own tool 0, which the manager ignores; the tool registered
    // under 0 is idle_.
    twTestJournalTool& base = row.base == 0 ? *idle_ : Tool(row.base);
    if (row.failing_call)
      base.failing = {row.failing_call};

    // No expected id is -1, so the check below also fails if the value is never set.
    int while_loading = -1;
    const std::string printed = Printed([&] {
      manager_->PushFileLoadingTool();
      while_loading = manager_->GetCurrentToolID();
      manager_->PopFileLoadingTool();
    });
    base.failing.clear();

    EXPECT_EQ(Take(), row.calls);
    EXPECT_EQ(while_loading, row.current_while_loading);
    EXPECT_EQ(manager_->GetCurrentToolID(), row.base) << "the same base tool afterwards";
    if (row.printed.empty())
      EXPECT_EQ(printed, "");
    else
      EXPECT_EQ(printed.rfind(row.printed, 0), 0u) << printed;
    EXPECT_TRUE(AppLockIsFree());
  }

  // After the bracket the stack still has its base tool to leave.
  manager_->Clear();
  // The editor row may have left mode 9 held, and the last check expects A to be activated with
  // -1, hence the Clear before this.
  Select(0);
  // With the idle tool as base this pushes nothing, so the pop that follows must not take away the
  // only tool on the stack.
  manager_->PushFileLoadingTool();
  manager_->PopFileLoadingTool();
  Take();
  EXPECT_TRUE(manager_->SetTool(kA, false, 1));
  EXPECT_EQ(Take(), (Journal{"Idle.Exit(0)", "A.Enter(0)", "A.Activate(-1)"}));
}

TEST_F(ToolMgrTest, TaskRequestsGoThroughTheCurrentTool)
{
  Select(kA);
  twTaskData record;
  struct Row {
    const char* name;
    bool tool_answer;
    bool wait;
    bool tool_fails;
    bool answer;
    std::string printed;
  };
  // In the last row the tool would say no but fails before its answer counts, so the manager's own
  // starting value, true, is returned. The report gives the id in decimal: 12288 is 0x3000.
  const Row rows[] = {
      {"the tool's yes", true, true, false, true, ""},
      {"the tool's no", false, false, false, false, ""},
      {"a failing tool: reported, the answer before the tool stays", false, true, true, true,
       "ToolMgr 12288 OnTaskRequest failes twToolMgrImpl.cpp, line "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Tool(kA).answer = row.tool_answer;
    if (row.tool_fails)
      Tool(kA).failing = {"OnTaskRequest"};
    // The rows share one record, so without this reset a pointer left by an earlier row would
    // satisfy the check.
    Tool(kA).last_request = nullptr;
    // Starts as the opposite of what is expected, so an answer that never arrives fails the row.
    bool answer = !row.answer;
    const std::string printed = Printed([&] { answer = manager_->OnTaskRequest(0x500, &record, row.wait); });
    Tool(kA).failing.clear();

    EXPECT_EQ(answer, row.answer);
    // The journal writes numbers in decimal: 0x500 is 1280, and wait becomes 0 or 1.
    EXPECT_EQ(Take(), Journal{"A.OnTaskRequest(1280," + std::to_string(row.wait) + ")"});
    EXPECT_EQ(Tool(kA).last_request, &record) << "the record itself, not a copy";
    if (row.printed.empty())
      EXPECT_EQ(printed, "");
    else
      EXPECT_EQ(printed.rfind(row.printed, 0), 0u) << printed;
    EXPECT_TRUE(AppLockIsFree());
  }
}

// Three of the four posts are queued. The first three updates hand over 0x501, 0x502 and 0x503
// (1281, 1282 and 1283) in the order posted, one each, and only with the queue empty does the tool
// get OnUpdate. 0x504 came with a null record: the post answers true, but no delivery follows.
TEST_F(ToolMgrTest, EachUpdateDeliversOneFinishedTaskOldestFirstElseGivesTheToolItsTurn)
{
  Select(kA);
  int deleted = 0;
  EXPECT_TRUE(manager_->PostEvent(0x501, new CountedRecord(&deleted), 3));
  EXPECT_TRUE(manager_->PostEvent(0x502, new CountedRecord(&deleted), 4));
  EXPECT_TRUE(manager_->PostEvent(0x504, nullptr, 3)) << "a null record is not queued";
  EXPECT_TRUE(manager_->PostEvent(0x503, new CountedRecord(&deleted), 3));
  EXPECT_EQ(Take(), Journal{}) << "posting calls no tool";

  // Task id and run state reach the record's header as well as the call.
  const Journal deliveries[] = {{"A.OnTaskDone(1281,3,1281,3)"},
                                {"A.OnTaskDone(1282,4,1282,4)"},
                                {"A.OnTaskDone(1283,3,1283,3)"},
                                {"A.OnUpdate"},
                                {"A.OnUpdate"}};
  int delivered = 0;
  for (const Journal& expected : deliveries) {
    SCOPED_TRACE(expected.front());
    // Set anew before each update, because a delivery resets it to -1. A value still at 10 shows
    // that an update without a delivery left the progress alone.
    app_->SetProgressRange(10);
    EXPECT_TRUE(manager_->Update());
    EXPECT_EQ(Take(), expected);
    const bool was_delivery = expected.front() != "A.OnUpdate";
    delivered += was_delivery;
    EXPECT_EQ(app_->GetProgressRange(), was_delivery ? -1 : 10) << "progress ends with each delivery only";
    EXPECT_EQ(deleted, delivered) << "each record went back to the tool once";
  }
  // The last two updates delivered nothing and left the progress running.
  app_->EndProgress();
}

TEST_F(ToolMgrTest, UpdateGivesUpWhileAnotherThreadHoldsTheApplicationLock)
{
  Select(kA);
  int deleted = 0;
  manager_->PostEvent(0x501, new CountedRecord(&deleted), 3);

  // The first promise tells the test that the lock is taken, the second tells the thread to give
  // it back. Without the first, Update might run before the thread has the lock.
  std::promise<void> holding, release;
  std::thread other([&] {
    app_->LockBlock();
    holding.set_value();
    release.get_future().wait();
    app_->Unlock();
  });
  holding.get_future().wait();
  // Update has to return at once here. If it waited for the lock the test would hang, since the
  // thread is released only further down.
  EXPECT_FALSE(manager_->Update());
  EXPECT_EQ(Take(), Journal{}) << "nothing delivered, nothing lost";
  release.set_value();
  other.join();

  EXPECT_TRUE(manager_->Update());
  EXPECT_EQ(Take(), Journal{"A.OnTaskDone(1281,3,1281,3)"});
}

TEST_F(ToolMgrTest, TheApplicationsTimerDeliversWhatTheTaskManagerPosts)
{
  // This is the application's own manager, not manager_. Its tools come from an earlier call to
  // the module but write to the same journal.
  twToolMgr* tools = app_->GetToolMgr();
  tools->SetTool(kA, false, 1);
  Take();
  int deleted = 0;
  tools->PostEvent(0x501, new CountedRecord(&deleted), 4);

  // One tick makes one update, so the delivery uses up the first tick and OnUpdate comes with the
  // second.
  app_->OnTimer(0);
  EXPECT_EQ(Take(), Journal{"A.OnTaskDone(1281,4,1281,4)"});
  app_->OnTimer(0);
  EXPECT_EQ(Take(), Journal{"A.OnUpdate"});
  EXPECT_EQ(deleted, 1);
}

// The application's own task and tool managers with real background runs:
// the scripted tasks of the task tests run on the kernel's worker.
class ToolMgrRunTest : public ToolMgrTest {
protected:
  ToolMgrRunTest() { with_tasks_ = true; }

  // Looks the task up in the application's own task manager, so it is the object the worker runs.
  // A missing id or another type throws.
  twTestScriptedTask& Task(int id)
  {
    auto* tasks = dynamic_cast<twTaskMgrImpl*>(app_->GetTaskMgr());
    return dynamic_cast<twTestScriptedTask&>(*tasks->Tasks().at(id));
  }

  // Returns once no worker holds the busy lock.
  void WaitUntilIdle()
  {
    // Taking the lock is the wait; it is given back at once because only the moment of getting it
    // matters.
    app_->LockBusy();
    app_->UnlockBusy();
  }
};

// The end of a run is handed over on a timer tick, which may come after the
// next run has started: a tool's end-of-run steps (packing meshes, deleting
// empty ones) would then walk meshes the worker is changing.  The notice
// waits while the worker runs, the tool keeps its periodic turn, and both
// ends are handed over once, in order, when the kernel is free.
TEST_F(ToolMgrRunTest, AFinishedRunIsHandedOverOnlyOnceNoWorkerRuns)
{
  twToolMgr* tools = app_->GetToolMgr();
  twTaskMgr* tasks = app_->GetTaskMgr();
  tools->SetTool(kA, false, 1);
  Take();
  int deleted = 0;
  auto* finished = new CountedRecord(&deleted);
  auto* blocking = new CountedRecord(&deleted);

  ASSERT_EQ(tasks->RunTaskInBackground(kA, kWorker, finished), kWorker);
  WaitUntilIdle();
  // The blocker starts before any tick has reported the first run; its
  // request posts that report.
  twTestScriptedTask& blocker = Task(kHelper);
  // Set before the run is requested, since the worker may reach the task before the request
  // returns.
  blocker.holds = true;
  ASSERT_EQ(tasks->RunTaskInBackground(kA, kHelper, blocking), kHelper);
  // From here on the worker is known to be inside the task, so the ticks below cannot fall before
  // its start or after its end.
  blocker.entered.Wait();
  Take();  // the requests' resets of the abort flag

  for (int tick = 0; tick < 3; ++tick) {
    app_->OnTimer(0);
    EXPECT_EQ(Take(), Journal{"A.OnUpdate"}) << "tick " << tick << " while the worker runs";
  }
  EXPECT_EQ(deleted, 0) << "no end of a run was handed over while the worker ran";

  // The ticks that follow may count on a free kernel only after the wait: raising the signal lets
  // the task go on but does not mean that it has ended.
  blocker.release.Raise();
  WaitUntilIdle();
  app_->OnTimer(0);
  // 1792 is 0x700, the first run, and 1793 is 0x701, the blocker. Both notices were held back, and
  // they still come one per tick, oldest first.
  EXPECT_EQ(Take(), Journal{"A.OnTaskDone(1792,3,1792,3)"});
  app_->OnTimer(0);
  EXPECT_EQ(Take(), Journal{"A.OnTaskDone(1793,3,1793,3)"});
  app_->OnTimer(0);
  EXPECT_EQ(Take(), Journal{"A.OnUpdate"});
  EXPECT_EQ(deleted, 2) << "each record went back to the tool once";
}

// Each notice is sent three times: to a tool that says yes, to one that says no and to one that
// fails. The tool is called in each case; what differs is how much of its answer the manager
// passes on.
TEST_F(ToolMgrTest, NoticesReachTheCurrentToolAndItsFailuresAreReported)
{
  Select(kA);
  struct Row {
    const char* name;
    std::function<bool(twToolMgrImpl&)> call;
    std::string entry;
    const char* operation;
    bool answer_when_tool_says_no;
    bool answer_when_failing;
    bool reported;
  };
  // Wraps a notice without a result so that it fits the table. The true it returns is its own, so
  // the answer columns of such a row say nothing about the tool.
  const auto void_call = [](void (twToolMgrImpl::*op)()) {
    return [op](twToolMgrImpl& m) {
      (m.*op)();
      return true;
    };
  };
  // A tool's no is passed on for SyncWidget and the two flag notices, while BeginSave, EndSave and
  // Update answer true regardless and turn false only on a failure. Flag values appear in decimal:
  // 0x20001 is 131073 and 0x40001 is 262145.
  const Row rows[] = {
      {"SyncWidget", [](twToolMgrImpl& m) { return m.SyncWidget(); }, "A.SyncWidget", "SyncWidget", false, false,
       true},
      {"BeforeFlagChange", [](twToolMgrImpl& m) { return m.BeforeFlagChange(1, 0x20001); },
       "A.BeforeFlagChange(1,131073)", "BeforeFlagChange", false, false, true},
      {"AfterFlagChange", [](twToolMgrImpl& m) { return m.AfterFlagChange(2, 0x40001); },
       "A.AfterFlagChange(2,262145)", "AfterFlagChange", false, false, true},
      {"BeginSave", [](twToolMgrImpl& m) { return m.BeginSave(); }, "A.BeginSave", "BeginSave", true, false, true},
      {"EndSave", [](twToolMgrImpl& m) { return m.EndSave(); }, "A.EndSave", "EndSave", true, false, true},
      {"OnViewChanged", void_call(&twToolMgrImpl::OnViewChanged), "A.OnViewChanged", "OnViewChanged", true, true,
       true},
      {"Update", [](twToolMgrImpl& m) { return m.Update(); }, "A.OnUpdate", "OnUpdate", true, false, true},
      {"Commit: always yes, failures ignored", [](twToolMgrImpl& m) { return m.Commit(); }, "A.Commit", "Commit",
       true, true, false},
      {"Undo: always yes, failures ignored", [](twToolMgrImpl& m) { return m.Undo(true); }, "A.Undo", "Undo", true,
       true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    twTestJournalTool& a = Tool(kA);

    EXPECT_TRUE(row.call(*manager_));
    EXPECT_EQ(Take(), Journal{row.entry});

    a.answer = false;
    EXPECT_EQ(row.call(*manager_), row.answer_when_tool_says_no);
    a.answer = true;
    Take();

    a.failing = {row.operation};
    bool answer = !row.answer_when_failing;
    const std::string printed = Printed([&] { answer = row.call(*manager_); });
    a.failing.clear();
    EXPECT_EQ(answer, row.answer_when_failing);
    EXPECT_EQ(Take(), Journal{row.entry});
    if (row.reported)
      EXPECT_EQ(printed.rfind(kFailedPrefix, 0), 0u) << printed;
    else
      EXPECT_EQ(printed, "");
    EXPECT_TRUE(AppLockIsFree());
  }
}

TEST_F(ToolMgrTest, InputEventsReachTheCurrentTool)
{
  Select(kA);
  // Button states read 0 for held and 1 for released. The press also makes the drag below
  // possible, and the drag sets the position (30,40) that the wheel event, which has none of its
  // own, is delivered with.
  EXPECT_TRUE(manager_->OnMouseButton(0, 0, {10, 20}));
  EXPECT_EQ(manager_->GetMouseButtonState(0), 0) << "held";
  EXPECT_EQ(manager_->GetMouseButtonState(2), 1);
  EXPECT_TRUE(manager_->OnMouseDrag({30, 40}));
  EXPECT_TRUE(manager_->OnMouseWheel(120));
  EXPECT_TRUE(manager_->OnMouseButton(0, 1, {50, 60}));
  EXPECT_EQ(manager_->GetMouseButtonState(0), 1) << "released";
  EXPECT_TRUE(manager_->OnMouseMotion({70, 80}));
  EXPECT_TRUE(manager_->OnMouseLeave());
  EXPECT_TRUE(manager_->On3DMouseButton(1, 0, {1, 2, 3}));
  EXPECT_TRUE(manager_->On3DMouseDrag({1, 2, 3}));
  EXPECT_TRUE(manager_->On3DMouseMotion({1, 2, 3}));
  EXPECT_TRUE(manager_->OnDevice(4, 5, 6));
  // 0x41 is the letter A; the tool receives 97, the code of the lower-case letter.
  EXPECT_TRUE(manager_->OnKey(0x41, 0));
  EXPECT_EQ(Take(), (Journal{"A.OnMouseButton(0,0)", "A.OnMouseDrag", "A.OnMouseWheel(120,30,40)",
                             "A.OnMouseButton(0,1)", "A.OnMouseMotion", "A.OnMouseLeave", "A.On3DMouseButton(1,0)",
                             "A.On3DMouseDrag", "A.On3DMouseMotion", "A.OnDevice(4,5,6)", "A.OnKey(97,0)"}))
      << "the wheel comes with the position of the last drag; a letter arrives lower-case";

  // Buttons run from 0 to 2 and modifiers from 0 to 3; an index beyond that answers -1. The letter
  // key sent above does not count for the modifiers, which still read 2.
  EXPECT_EQ(manager_->GetMouseButtonState(3), -1);
  for (int modifier = 0; modifier < 4; ++modifier)
    EXPECT_EQ(manager_->GetModifierKeyState(modifier), 2) << "unknown until a key is seen";
  EXPECT_EQ(manager_->GetModifierKeyState(4), -1);

  manager_->OnMouseButton(0, 0, {1, 1});  // a drag needs a held button
  Tool(kA).failing = {"OnMouseDrag"};
  bool answer = true;
  const std::string printed = Printed([&] { answer = manager_->OnMouseDrag({1, 1}); });
  Tool(kA).failing.clear();
  EXPECT_FALSE(answer);
  // Mouse reports name their source without a file extension, so kFailedPrefix would not match
  // here.
  EXPECT_EQ(printed.rfind("ToolMgr 12288 OnMouseDrag failes twToolMgrMouseImpl, line ", 0), 0u) << printed;
  EXPECT_TRUE(AppLockIsFree());
}

}  // namespace
