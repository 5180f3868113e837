// The task manager on a real application object: its busy lock, flags and
// messages are the kernel's own.  Only the tool manager is a recorder, since
// the task manager's one way to report a finished background run is
// twToolMgr::PostEvent (turning that into the tool's OnTaskDone is the tool
// manager's business).  The tasks come from the scripted test module,
// copied into a scratch plug-in root twice (Plugins, then Scanners), so
// every test also sees which copy keeps an id.
//
// No test sleeps or depends on timing: a task that must stay in its run
// waits for a signal the test raises, and "the run has ended" is waiting for
// the busy lock, which the worker holds until its very end.

#include "TestPluginDir.h"
#include "TestTasks.h"
#include "twAppImpl.h"
#include "twPluginLoader.h"
#include "twPluginMaps.h"
#include "twStringConv.h"
#include "twNeutralToolMgr.h"
#include "twTaskMgrImpl.h"
#include "twTaskTreeUpdate.h"
#include "twToolMgr.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The test module offers task 6 too, which the kernel's own keeps.
constexpr int kTreeUpdate = 6;
constexpr int kUnknown = 0x999;
constexpr int kTool = 42;

struct Posted {
  int taskId;
  twTaskData* data;
  int state;
  bool operator==(const Posted&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Posted& p)
{
  return out << "{task 0x" << std::hex << p.taskId << std::dec << ", record " << p.data << ", state " << p.state
             << "}";
}

using Posts = std::vector<Posted>;

// Stands in for the tool manager: keeps the completions posted to it and
// counts its timer turns, from whatever thread they come.
class RecordingToolMgr : public twNeutralToolMgr {
public:
  Posts TakePosts()
  {
    std::lock_guard<std::mutex> hold(mutex_);
    return std::exchange(posts_, {});
  }
  void WaitForUpdates(int count)
  {
    std::unique_lock<std::mutex> hold(mutex_);
    changed_.wait(hold, [&] { return updates_ >= count; });
  }

  bool PostEvent(int taskId, twTaskData* data, int runState) override
  {
    std::lock_guard<std::mutex> hold(mutex_);
    posts_.push_back({taskId, data, runState});
    return true;
  }
  bool Update() override
  {
    std::lock_guard<std::mutex> hold(mutex_);
    ++updates_;
    changed_.notify_all();
    return true;
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  Posts posts_;
  int updates_ = 0;
};

// The application object with the recorder as its tool manager and the
// manager under test as its task manager, so that a task that runs other
// tasks reaches the same manager through GetTaskMgr.
class TaskKernel : public twAppImpl {
public:
  explicit TaskKernel(const std::wstring& root) : twAppImpl(999, root.c_str())
  {
    tasks = std::make_unique<twTaskMgrImpl>(this, GetPluginPath());
    tasks->Start(0);
  }

  twTaskMgr* GetTaskMgr() override { return tasks.get(); }
  twToolMgr* GetToolMgr() override { return &tools; }

  // The real answer; a test can wait until someone has been told "busy".
  bool IsBusy() override
  {
    const bool busy = twAppImpl::IsBusy();
    if (busy) {
      std::lock_guard<std::mutex> hold(mutex_);
      ++busy_answers_;
      changed_.notify_all();
    }
    return busy;
  }
  int BusyAnswers()
  {
    std::lock_guard<std::mutex> hold(mutex_);
    return busy_answers_;
  }
  void WaitForBusyAnswers(int count)
  {
    std::unique_lock<std::mutex> hold(mutex_);
    changed_.wait(hold, [&] { return busy_answers_ >= count; });
  }

  RecordingToolMgr tools;
  std::unique_ptr<twTaskMgrImpl> tasks;

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int busy_answers_ = 0;
};

class TaskMgrTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/twTaskMgrTestXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr) << std::strerror(errno);
    root_ = pattern;
    std::ofstream(root_ + "/libtwAppCore.so") << "x";
    for (const char* folder : {"Plugins", "Scanners"}) {
      fs::create_directory(root_ + "/" + folder);
      fs::copy_file(kBuilt + "/twTestTasks.so", ModulePath(folder));
    }
    testing::internal::CaptureStdout();
    kernel_ = std::make_unique<TaskKernel>(fs::path(root_).wstring());
    testing::internal::GetCapturedStdout();
  }
  void TearDown() override
  {
    kernel_.reset();
    fs::remove_all(root_);
  }

  std::string ModulePath(const std::string& folder) const { return root_ + "/" + folder + "/twTasks.so"; }

  // The tasks that the copy in the folder handed the manager.
  twTaskMap& Offered(const std::string& folder)
  {
    auto* map = twLoadPluginEntry<twTaskMap>(twUtf8ToWide(ModulePath(folder)), "LastTaskMap");
    if (!map)
      throw std::runtime_error(ModulePath(folder) + " offers no tasks");
    return *map;
  }

  twTaskMgrImpl& Manager() { return *kernel_->tasks; }
  twTestScriptedTask& Task(int id) { return dynamic_cast<twTestScriptedTask&>(*Manager().Tasks().at(id)); }

  // A fresh record of the task with the requester's one reference.
  twTaskData* Held(int id)
  {
    twTaskData* record = Manager().CreateTaskData(id);
    record->AddRef();
    return record;
  }

  // Returns once no worker holds the busy lock, that is once a background
  // run has ended.
  void WaitUntilIdle()
  {
    kernel_->LockBusy();
    kernel_->UnlockBusy();
  }

  // A background run from request to report.
  Posts RunToTheEnd(int taskId, twTaskData* record)
  {
    EXPECT_EQ(Manager().RunTaskInBackground(kTool, taskId, record), taskId);
    WaitUntilIdle();
    Manager().Update();
    return kernel_->tools.TakePosts();
  }

  std::vector<twMsg> DrainMessages()
  {
    std::vector<twMsg> out;
    twMsg msg;
    while (kernel_->GetMsg(&msg))
      out.push_back(msg);
    return out;
  }

  std::string root_;
  std::unique_ptr<TaskKernel> kernel_;
};

TEST_F(TaskMgrTest, TheFirstModuleKeepsAnIdAndTheKernelKeeps6)
{
  twTaskMap& first = Offered("Plugins");
  twTaskMap& later = Offered("Scanners");
  for (int id : {kWorker, kHelper, kPeriodic}) {
    EXPECT_EQ(Manager().Tasks().at(id), first.at(id));
    EXPECT_EQ(later.at(id)->GetTaskId(), -1) << "a task under a taken id is not even told the id";
  }

  twTask* tree_update = Manager().Tasks().at(kTreeUpdate);
  ASSERT_NE(dynamic_cast<twTaskTreeUpdate*>(tree_update), nullptr);
  EXPECT_EQ(tree_update->GetTaskId(), kTreeUpdate);
  EXPECT_EQ(tree_update->GetApp(), kernel_.get());
  EXPECT_EQ(Manager().PeriodicTasks(), (twTaskMap{{kPeriodic, first.at(kPeriodic)}}));

  // The module's periodic task under 6 is off every road: records, runs,
  // timer ticks and initialisation.
  auto& displaced = dynamic_cast<twTestScriptedTask&>(*first.at(kTreeUpdate));
  twTaskData* defaults = Manager().GetDefaultTaskData(kTreeUpdate);
  EXPECT_NE(defaults, &displaced.defaults);
  EXPECT_TRUE(Manager().RunTask(kTreeUpdate, defaults));
  EXPECT_TRUE(Manager().RunTaskDirect(kTreeUpdate, defaults));
  Manager().Update();
  EXPECT_TRUE(displaced.Runs().empty());
  EXPECT_EQ(displaced.TimerTicks(), 0);
  EXPECT_EQ(displaced.InitializeCalls(), 0);
  EXPECT_EQ(Task(kPeriodic).TimerTicks(), 1);
}

TEST_F(TaskMgrTest, RecordsAreHandedOutUnderTheTaskId)
{
  const struct {
    const char* name;
    int id;
  } rows[] = {{"a module's task", kWorker}, {"the tree update", kTreeUpdate}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    twTaskData* defaults = Manager().GetDefaultTaskData(row.id);
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->taskId, row.id);
    EXPECT_EQ(Manager().GetDefaultTaskData(row.id), defaults) << "one persistent record per task";

    twTaskData* created = Manager().CreateTaskData(row.id);
    ASSERT_NE(created, nullptr);
    EXPECT_NE(created, defaults);
    EXPECT_EQ(created->taskId, row.id);
    EXPECT_EQ(created->refCount, 0) << "the requester takes the first reference";
    twTaskData* another = Manager().CreateTaskData(row.id);
    EXPECT_NE(another, created);
    for (twTaskData* record : {created, another}) {
      record->AddRef();
      record->Release();
    }
  }
  EXPECT_EQ(Manager().GetDefaultTaskData(kUnknown), nullptr);
  EXPECT_EQ(Manager().CreateTaskData(kUnknown), nullptr);
}

TEST_F(TaskMgrTest, ADefaultRecordOutlivesATaskRunOnItWithAHoldAndARelease)
{
  // A tool may hold the default record for a background run and let it go
  // when the run is reported, as it does with a copy.  The default record is
  // a module static: a Release that reached zero would delete it.
  const int ids[] = {kWorker, kTreeUpdate};
  for (int id : ids) {
    SCOPED_TRACE(id);
    twTaskData* defaults = Manager().GetDefaultTaskData(id);
    defaults->AddRef();
    EXPECT_EQ(RunToTheEnd(id, defaults), (Posts{{id, defaults, 3}}));
    defaults->Release();
    EXPECT_EQ(Manager().GetDefaultTaskData(id), defaults);
    EXPECT_TRUE(Manager().RunTask(id, defaults)) << "still the live default record";
  }
}

TEST_F(TaskMgrTest, RunTaskRunsInTheCallersThreadAndAnswersTheResult)
{
  struct Row {
    const char* name;
    bool result, throws, before_throws;
    bool answer;
    const char* printed;
  };
  const Row rows[] = {
      {"success", true, false, false, true, ""},
      {"failure", false, false, false, false, ""},
      {"a throwing run fails", true, true, false, false, "Task 0x700 failed (-1)\n"},
      {"a throwing preparation is ignored", true, false, true, true, ""},
  };
  twTestScriptedTask& worker = Task(kWorker);
  twTaskData record;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    worker.result = row.result;
    worker.throws = row.throws;
    worker.beforeThrows = row.before_throws;
    const int prepared = worker.BeforeExecuteCalls();

    testing::internal::CaptureStdout();
    const bool answer = Manager().RunTask(kWorker, &record);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), row.printed);
    EXPECT_EQ(answer, row.answer);
    EXPECT_EQ(worker.BeforeExecuteCalls(), prepared + 1);
    const twTestRun run = worker.Runs().back();
    EXPECT_EQ(run.data, &record);
    EXPECT_EQ(run.thread, std::this_thread::get_id());
  }

  testing::internal::CaptureStdout();
  EXPECT_FALSE(Manager().RunTask(kUnknown, &record));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "an unknown id fails quietly";
}

TEST_F(TaskMgrTest, EveryRunStartsWithTheAbortRequestCleared)
{
  struct Row {
    const char* name;
    std::function<void(twTaskData*)> run;
  };
  const Row rows[] = {
      {"after waiting", [&](twTaskData* record) { EXPECT_TRUE(Manager().RunTask(kHelper, record)); }},
      {"at once", [&](twTaskData* record) { EXPECT_TRUE(Manager().RunTaskDirect(kHelper, record)); }},
      {"in the background",
       [&](twTaskData* record) { EXPECT_EQ(RunToTheEnd(kHelper, record), (Posts{{kHelper, record, 3}})); }},
  };
  twTestScriptedTask& helper = Task(kHelper);
  twTaskData record;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kernel_->SetBooleanFlag(kAbortFlag, true, false);
    helper.SetAbort(true);
    DrainMessages();

    row.run(&record);
    const twTestRun run = helper.Runs().back();
    EXPECT_FALSE(run.abortRequestedAtStart);
    EXPECT_FALSE(run.abortedAtStart);
    EXPECT_FALSE(kernel_->GetBooleanFlag(kAbortFlag));
    const std::vector<twMsg> messages = DrainMessages();
    ASSERT_EQ(messages.size(), 1u) << "the flag's change message";
    EXPECT_EQ(messages[0].code, 2);
    EXPECT_EQ(messages[0].GetInt(0), kAbortFlag);
    EXPECT_EQ(messages[0].GetInt(1), 0);
  }
}

TEST_F(TaskMgrTest, RunTaskWaitsForTheBackgroundRunAndServesTheUpdatesMeanwhile)
{
  twTestScriptedTask& worker = Task(kWorker);
  worker.holds = true;
  twTaskData* record = Held(kWorker);
  ASSERT_EQ(Manager().RunTaskInBackground(kTool, kWorker, record), kWorker);
  worker.entered.Wait();

  bool answer = false;
  std::thread::id waiting_thread;
  std::thread waiting([&] {
    waiting_thread = std::this_thread::get_id();
    answer = Manager().RunTask(kHelper, nullptr);
  });
  // The waiting run serves the tool manager between its tries, after the
  // task manager's own update.
  kernel_->tools.WaitForUpdates(1);
  EXPECT_TRUE(Task(kHelper).Runs().empty()) << "ran while the background run held the kernel";
  EXPECT_GE(Task(kPeriodic).TimerTicks(), 1) << "the wait ticks the periodic tasks";

  worker.release.Raise();
  waiting.join();
  EXPECT_TRUE(answer);
  ASSERT_EQ(Task(kHelper).Runs().size(), 1u);
  EXPECT_EQ(Task(kHelper).Runs()[0].thread, waiting_thread);

  Manager().Update();
  EXPECT_EQ(kernel_->tools.TakePosts(), (Posts{{kWorker, record, 3}})) << "reported once, by whichever update came first";
  record->Release();
}

TEST_F(TaskMgrTest, RunTaskDirectRunsAtOnceWithoutPreparationOrSafetyNet)
{
  twTestScriptedTask& worker = Task(kWorker);
  worker.holds = true;
  twTaskData* record = Held(kWorker);
  ASSERT_EQ(Manager().RunTaskInBackground(kTool, kWorker, record), kWorker);

  twTestScriptedTask& helper = Task(kHelper);
  helper.result = false;
  EXPECT_FALSE(Manager().RunTaskDirect(kHelper, nullptr)) << "the task's own answer, busy kernel or not";
  ASSERT_EQ(helper.Runs().size(), 1u);
  EXPECT_EQ(helper.Runs()[0].thread, std::this_thread::get_id());
  EXPECT_EQ(helper.BeforeExecuteCalls(), 0);
  helper.throws = true;
  EXPECT_THROW(Manager().RunTaskDirect(kHelper, nullptr), std::runtime_error);
  EXPECT_FALSE(Manager().RunTaskDirect(kUnknown, nullptr));

  worker.release.Raise();
  WaitUntilIdle();
  record->Release();
}

TEST_F(TaskMgrTest, ABackgroundRunHoldsTheKernelFromTheRequestToItsEnd)
{
  twTestScriptedTask& worker = Task(kWorker);
  worker.holds = true;
  twTaskData* record = Held(kWorker);
  ASSERT_EQ(Manager().RunTaskInBackground(kTool, kWorker, record), kWorker);
  EXPECT_TRUE(kernel_->IsBusy()) << "the worker holds the busy lock before the request returns";
  EXPECT_EQ(Manager().GetRunningTaskID(), kWorker);
  EXPECT_EQ(Manager().GetRunningTaskState(0), 1);

  worker.entered.Wait();
  Manager().Update();
  EXPECT_TRUE(kernel_->tools.TakePosts().empty()) << "a run still going is not reported";

  worker.release.Raise();
  WaitUntilIdle();
  ASSERT_EQ(worker.Runs().size(), 1u);
  EXPECT_NE(worker.Runs()[0].thread, std::this_thread::get_id());
  EXPECT_EQ(worker.Runs()[0].data, record) << "the requester's record itself, not a copy";
  EXPECT_FALSE(kernel_->IsBusy());
  EXPECT_EQ(Manager().GetRunningTaskID(), -1) << "ended, though not reported yet";
  EXPECT_EQ(Manager().GetRunningTaskState(0), 0);
  EXPECT_TRUE(kernel_->tools.TakePosts().empty()) << "the report waits for the timer";
  record->Release();
}

TEST_F(TaskMgrTest, ABackgroundRunIsReportedOnceWithItsState)
{
  const struct {
    const char* name;
    bool result;
    int state;
  } rows[] = {{"succeeded", true, 3}, {"failed", false, 4}};
  twTestScriptedTask& worker = Task(kWorker);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    worker.result = row.result;
    twTaskData* record = Held(kWorker);
    EXPECT_EQ(RunToTheEnd(kWorker, record), (Posts{{kWorker, record, row.state}}));
    Manager().Update();
    EXPECT_TRUE(kernel_->tools.TakePosts().empty()) << "reported once only";
    record->Release();
  }
}

TEST_F(TaskMgrTest, ASecondBackgroundRequestWaitsAndBothRequestersGetTheirRecordsBack)
{
  twTestScriptedTask& worker = Task(kWorker);
  worker.holds = true;
  twTaskData* first = Held(kWorker);
  twTaskData* second = Held(kHelper);
  ASSERT_EQ(Manager().RunTaskInBackground(kTool, kWorker, first), kWorker);

  int answer = 0;
  const int busy_answers = kernel_->BusyAnswers();
  std::thread requester([&] { answer = Manager().RunTaskInBackground(kTool, kHelper, second); });
  kernel_->WaitForBusyAnswers(busy_answers + 1);  // the requester found the kernel busy
  EXPECT_TRUE(Task(kHelper).Runs().empty());
  worker.release.Raise();
  requester.join();
  EXPECT_EQ(answer, kHelper);

  // The second request came before any timer tick reported the first run:
  // that report must not be lost when the run record is reused.
  WaitUntilIdle();
  Manager().Update();
  EXPECT_EQ(kernel_->tools.TakePosts(), (Posts{{kWorker, first, 3}, {kHelper, second, 3}}));
  ASSERT_EQ(Task(kHelper).Runs().size(), 1u);
  EXPECT_EQ(Task(kHelper).Runs()[0].data, second);
  first->Release();
  second->Release();
}

TEST_F(TaskMgrTest, AbortRaisesTheFlagAndReachesOnlyABackgroundRun)
{
  twTestScriptedTask& worker = Task(kWorker);
  DrainMessages();
  Manager().AbortCurrentTask();
  EXPECT_TRUE(kernel_->GetBooleanFlag(kAbortFlag));
  const std::vector<twMsg> messages = DrainMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].code, 2);
  EXPECT_EQ(messages[0].GetInt(0), kAbortFlag);
  EXPECT_EQ(messages[0].GetInt(1), 1);
  EXPECT_FALSE(worker.IsAborted()) << "no background run yet: only the flag";

  worker.holds = true;
  worker.failsWhenAborted = true;
  twTaskData* record = Held(kWorker);
  ASSERT_EQ(Manager().RunTaskInBackground(kTool, kWorker, record), kWorker);
  worker.entered.Wait();
  Manager().AbortCurrentTask();
  EXPECT_TRUE(kernel_->GetBooleanFlag(kAbortFlag));
  worker.release.Raise();
  WaitUntilIdle();
  Manager().Update();
  EXPECT_EQ(kernel_->tools.TakePosts(), (Posts{{kWorker, record, 4}})) << "the task chose to fail";
  EXPECT_TRUE(worker.Runs()[0].abortedAtEnd);

  worker.SetAbort(false);
  Manager().AbortCurrentTask();
  EXPECT_FALSE(worker.IsAborted()) << "the run has ended: the abort reaches no task";
  record->Release();
}

TEST_F(TaskMgrTest, AThrowingBackgroundTaskFailsAndTheKernelGoesOn)
{
  Task(kWorker).throws = true;
  twTaskData* failing = Held(kWorker);
  testing::internal::CaptureStdout();
  const Posts posts = RunToTheEnd(kWorker, failing);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Task 0x700 failed (-1)\n");
  EXPECT_EQ(posts, (Posts{{kWorker, failing, 4}}));
  EXPECT_FALSE(kernel_->IsBusy());

  twTaskData* next = Held(kHelper);
  EXPECT_EQ(RunToTheEnd(kHelper, next), (Posts{{kHelper, next, 3}}));
  EXPECT_TRUE(Manager().RunTask(kHelper, next));
  failing->Release();
  next->Release();
}

TEST_F(TaskMgrTest, ATaskOnTheWorkerRunsOtherTasksWithoutWaitingForItself)
{
  twTestScriptedTask& worker = Task(kWorker);
  worker.nestedTask = kHelper;
  twTaskData* record = Held(kWorker);
  EXPECT_EQ(RunToTheEnd(kWorker, record), (Posts{{kWorker, record, 3}}));

  ASSERT_EQ(worker.Runs().size(), 1u);
  const twTestRun outer = worker.Runs()[0];
  EXPECT_TRUE(outer.nestedResult) << "the worker's own lock does not make it wait";
  EXPECT_EQ(outer.nestedBackground, -1) << "a second background run cannot start inside the first";
  ASSERT_EQ(Task(kHelper).Runs().size(), 1u);
  EXPECT_EQ(Task(kHelper).Runs()[0].thread, outer.thread);
  record->Release();
}

TEST_F(TaskMgrTest, ClearReportsAFinishedRunAndInitialisesEveryTask)
{
  twTaskData* record = Held(kWorker);
  ASSERT_EQ(Manager().RunTaskInBackground(kTool, kWorker, record), kWorker);
  WaitUntilIdle();
  const int initialised = Task(kHelper).InitializeCalls();
  Manager().Clear();
  EXPECT_EQ(kernel_->tools.TakePosts(), (Posts{{kWorker, record, 3}}));
  EXPECT_EQ(Task(kWorker).InitializeCalls(), initialised + 1);
  EXPECT_EQ(Task(kHelper).InitializeCalls(), initialised + 1);
  Manager().Update();
  EXPECT_TRUE(kernel_->tools.TakePosts().empty());
  record->Release();
}

TEST_F(TaskMgrTest, TheManagerWaitsForItsWorkerWhenItGoes)
{
  twTaskData* record = Held(kWorker);
  std::atomic<int> finished{0};
  Task(kWorker).runsFinished = &finished;
  ASSERT_EQ(Manager().RunTaskInBackground(kTool, kWorker, record), kWorker);
  kernel_->tasks.reset();  // neither reported nor waited for before; the task goes with it
  EXPECT_EQ(finished.load(), 1);
  EXPECT_FALSE(kernel_->IsBusy());
  record->Release();
}

}  // namespace
