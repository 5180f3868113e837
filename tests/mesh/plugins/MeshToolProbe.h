#pragma once
// What the mesh tool test module saw: the calls its tools received (report
// operations and hooks) and the runs of its spy tasks.  One probe lives in
// the test module; the test program reaches it through the module's export
// MeshToolTestProbe (see MeshToolHost::Probe) and reads it with the inline
// members below, which lock against the worker thread.
//
// A spy task answers its settable result (true unless set) and marks the
// record it ran on: status = kRunMark + the run number, so a test sees
// whether a result was copied back into its request.  A task id that the
// probe holds blocks every run of it on the worker until Release; the task
// 0x7F0FF (kBlockerTask) is held from the start, so a background run of it
// keeps the kernel busy until the test lets it go.

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class twTaskData;

class MeshToolProbe {
public:
  static constexpr int kBlockerTask = 0x7F0FF;
  // A spy under an id the mesh tools give no special treatment.
  static constexpr int kPlainTask = 0x7F0FE;
  static constexpr int kRunMark = 0x5A000;

  // A call of a test tool's report operation or hook.
  struct Call {
    int toolId;
    std::string what;  // "ReportSelection", "ReportCounts", "OnStrokeApplied", ...
    float x = 0.0f, y = 0.0f;
  };
  // One Execute of a spy task.
  struct Run {
    int taskId;
    std::thread::id thread;
    const twTaskData* record;  // the record the task ran on
    int opCode;
    int targetKind;
    int runMode;
    int option;  // the record's scope, object index, option word or selection mode where it has one, else 0
    int number;  // 1 for the first run of this task id
    // The texture-coordinate record's channel word (faceSelector); the
    // layer and per-vertex records' value and the layer record's switch
    // word; -1 for other records.
    int channel = -1;
    int value = -1;
    int switchWord = -1;
  };

  // --- Test side ----------------------------------------------------------------------------
  void Clear()
  {
    std::lock_guard lock(mutex_);
    calls_.clear();
    runs_.clear();
  }
  std::vector<Call> Calls()
  {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // The calls of one tool named `what`.
  std::vector<Call> CallsOf(int toolId, const std::string& what)
  {
    std::lock_guard lock(mutex_);
    std::vector<Call> out;
    for (const Call& c : calls_)
      if (c.toolId == toolId && c.what == what)
        out.push_back(c);
    return out;
  }
  std::vector<Run> Runs()
  {
    std::lock_guard lock(mutex_);
    return runs_;
  }
  std::vector<Run> RunsOf(int taskId)
  {
    std::lock_guard lock(mutex_);
    std::vector<Run> out;
    std::copy_if(runs_.begin(), runs_.end(), std::back_inserter(out), [&](const Run& r) { return r.taskId == taskId; });
    return out;
  }
  void SetResult(int taskId, bool result)
  {
    std::lock_guard lock(mutex_);
    results_[taskId] = result;
  }
  // Runs of the task block until Release (a run already waiting included).
  void Hold(int taskId)
  {
    std::lock_guard lock(mutex_);
    held_.insert(taskId);
  }
  void Release(int taskId)
  {
    {
      std::lock_guard lock(mutex_);
      held_.erase(taskId);
    }
    changed_.notify_all();
  }
  // Whether a run of the task is waiting in Hold now.
  bool IsWaiting(int taskId)
  {
    std::lock_guard lock(mutex_);
    return waiting_.count(taskId) != 0;
  }

  // --- Module side --------------------------------------------------------------------------
  void Note(int toolId, const char* what, float x = 0.0f, float y = 0.0f)
  {
    std::lock_guard lock(mutex_);
    calls_.push_back({toolId, what, x, y});
  }
  // Records the run, waits while the task is held, answers the result.
  bool Execute(Run run)
  {
    std::unique_lock lock(mutex_);
    run.number = 1 + static_cast<int>(std::count_if(runs_.begin(), runs_.end(),
                                                     [&](const Run& r) { return r.taskId == run.taskId; }));
    runs_.push_back(run);
    waiting_.insert(run.taskId);
    changed_.wait(lock, [&] { return held_.count(run.taskId) == 0; });
    waiting_.erase(waiting_.find(run.taskId));
    const auto it = results_.find(run.taskId);
    return it == results_.end() ? true : it->second;
  }
  int RunNumber()
  {
    std::lock_guard lock(mutex_);
    return static_cast<int>(runs_.size());
  }

  // One run of the morphing task 0x202C: its vertex scope (the record's
  // operation code), its operation and the vertices selected in each mesh
  // (by mesh index) when it started.
  struct MorphRun {
    int scope = -1;
    int operation = -1;
    std::map<int, std::set<int>> selected;
  };
  void NoteMorphRun(MorphRun run)
  {
    std::lock_guard lock(mutex_);
    morphRuns_.push_back(std::move(run));
  }
  std::vector<MorphRun> MorphRuns()
  {
    std::lock_guard lock(mutex_);
    return morphRuns_;
  }
  void ClearMorphRuns()
  {
    std::lock_guard lock(mutex_);
    morphRuns_.clear();
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Call> calls_;
  std::vector<Run> runs_;
  std::map<int, bool> results_;
  std::multiset<int> waiting_;
  std::set<int> held_{kBlockerTask};
  std::vector<MorphRun> morphRuns_;
};
