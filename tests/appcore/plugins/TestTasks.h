#pragma once
// Tasks whose runs a test scripts and watches, for the task-manager tests.
// The test module offers them; a test finds them in the manager's registry
// and casts them to twTestScriptedTask (module and test share this header,
// so they agree on the layout).  Nothing here sleeps: a task that must stay
// in its run waits on a signal that the test raises.

#include "twApp.h"
#include "twTaskAdaptor.h"
#include "twTaskData.h"
#include "twTaskMgr.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

// The ids under which the scripted-task module offers its tasks.
inline constexpr int kWorker = 0x700, kHelper = 0x701, kPeriodic = 0x702;

// The kernel's boolean flag that asks the running task to give up.
inline constexpr int kAbortFlag = 0x10001;

// A one-way, one-time signal between two threads.
class twTestSignal {
public:
  void Raise()
  {
    std::lock_guard<std::mutex> hold(mutex_);
    raised_ = true;
    changed_.notify_all();
  }
  void Wait()
  {
    std::unique_lock<std::mutex> hold(mutex_);
    changed_.wait(hold, [this] { return raised_; });
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool raised_ = false;
};

// What one run of a scripted task saw.
struct twTestRun {
  twTaskData* data = nullptr;
  std::thread::id thread;
  bool abortRequestedAtStart = false;  // bool flag 0x10001 as the run began
  bool abortedAtStart = false;         // the task's own abort flag then
  bool abortedAtEnd = false;
  bool nestedResult = false;  // RunTask of the nested task
  int nestedBackground = 0;   // RunTaskInBackground of the nested task
};

class twTestScriptedTask : public twTaskAdaptor {
public:
  explicit twTestScriptedTask(bool periodic = false) : periodic_(periodic) {}

  // The script.  Set it while no run of the task is under way.
  bool result = true;
  bool throws = false;
  bool beforeThrows = false;
  bool failsWhenAborted = false;  // answers false when its abort flag is up at the end
  bool holds = false;             // raises `entered`, then waits for `release`
  int nestedTask = -1;            // when set, runs this task from its own run, both ways
  twTestSignal entered, release;
  // Counts the finished runs where a test can still read it after the
  // manager that owns the task has deleted it.
  std::atomic<int>* runsFinished = nullptr;

  twTaskData defaults;

  std::vector<twTestRun> Runs()
  {
    std::lock_guard<std::mutex> hold(mutex_);
    return runs_;
  }
  int BeforeExecuteCalls() const { return before_calls_.load(); }
  int InitializeCalls() const { return initialize_calls_.load(); }
  int TimerTicks() const { return timer_ticks_.load(); }

  twTaskData* CreateTaskData() override { return new twTaskData; }
  twTaskData* GetDefaultTaskData() override { return &defaults; }
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override { *destination = *source; }
  bool Initialize() override
  {
    ++initialize_calls_;
    return true;
  }
  bool IsPeriodic() override { return periodic_; }
  bool OnTimer() override
  {
    ++timer_ticks_;
    return true;
  }
  bool BeforeExecute(twTaskData*) override
  {
    ++before_calls_;
    if (beforeThrows)
      throw std::runtime_error("scripted preparation failure");
    return true;
  }
  bool Execute(twTaskData* data) override
  {
    twTestRun run;
    run.data = data;
    run.thread = std::this_thread::get_id();
    run.abortRequestedAtStart = GetApp()->GetBooleanFlag(0x10001);
    run.abortedAtStart = IsAborted();
    if (nestedTask >= 0) {
      twTaskMgr* tasks = GetApp()->GetTaskMgr();
      run.nestedResult = tasks->RunTask(nestedTask, nullptr);
      run.nestedBackground = tasks->RunTaskInBackground(0, nestedTask, nullptr);
    }
    if (holds) {
      entered.Raise();
      release.Wait();
    }
    run.abortedAtEnd = IsAborted();
    {
      std::lock_guard<std::mutex> hold(mutex_);
      runs_.push_back(run);
    }
    if (runsFinished)
      ++*runsFinished;
    if (throws)
      throw std::runtime_error("scripted failure");
    return failsWhenAborted && run.abortedAtEnd ? false : result;
  }

private:
  bool periodic_;
  std::mutex mutex_;
  std::vector<twTestRun> runs_;
  std::atomic<int> before_calls_{0};
  std::atomic<int> initialize_calls_{0};
  std::atomic<int> timer_ticks_{0};
};
