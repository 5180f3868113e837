#pragma once
// The kernel's task manager: the registry of tasks by id and the one place
// where a task's Execute is called.  Its constructor registers the tasks and
// the scanner tasks that the modules of Plugins and Scanners offer (the
// first module in folder order that offers an id keeps it) and then puts the
// kernel's own tree-update task under id 6, whatever a module offered there.
//
// Background runs: one at a time, on a worker thread the manager owns.  The
// worker takes the application's busy lock before the requester goes on and
// holds it for the whole run, so from the moment RunTaskInBackground returns
// until the task has ended every other thread sees the kernel busy.  The end
// of a run is posted to the tool manager (twToolMgr::PostEvent with the task
// id, the record and the state 3 or 4) by the first Update, Clear or
// background request after it; the tool manager hands it to the current
// tool once no worker runs.

#include "twPluginObjects.h"
#include "twTask.h"
#include "twTaskMgr.h"

#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>

class twApp;
class twAppImpl;
class twTask;
class twTaskTreeUpdate;

class twTaskMgrImpl : public twTaskMgr {
public:
  // `app` is the kernel's application object (the worker needs its busy
  // lock).  An empty plug-in folder (no root found) loads no module; the
  // tree-update task is registered all the same.
  twTaskMgrImpl(twApp* app, const std::wstring& pluginFolder);
  // Waits for a worker that is still running; deletes no task of a module.
  ~twTaskMgrImpl() override;
  // Waits for the worker of the last background run, if there is one,
  // asking the task to stop first when `abort` is set.
  void JoinRun(bool abort);
  twTaskMgrImpl(const twTaskMgrImpl&) = delete;
  twTaskMgrImpl& operator=(const twTaskMgrImpl&) = delete;

  // Initialises every registered task (after all four managers exist).
  void Start(int unused) override;
  bool HasPendingWork() override;
  void Clear() override;
  bool RunTask(int taskId, twTaskData* data) override;
  bool RunTaskDirect(int taskId, twTaskData* data) override;
  // A task running on the worker cannot start another background run: it
  // would wait for its own end.  Such a request answers -1.
  int RunTaskInBackground(int requesterToolId, int taskId, twTaskData* data) override;
  int StartTask(int a, int b, twTaskData* data) override;
  int GetRunningTaskID() override;
  int GetRunningTaskState(int unused) override;
  void AbortCurrentTask() override;
  bool Reserved10() override;
  bool Reserved11() override;
  bool Reserved12() override;
  bool Update() override;
  // Every default record holds one reference taken by the registry, so a
  // requester's AddRef and Release never bring it to zero: default records
  // are module statics that must never be deleted.
  twTaskData* GetDefaultTaskData(int taskId) override;
  twTaskData* CreateTaskData(int taskId) override;
  void CopyTaskData(int taskId, const twTaskData* source, twTaskData* destination) override;
  int SaveState(int stateId) override;
  void SetState(int stateId) override;
  void DeleteState(int stateId) override;

  const std::map<int, twTask*>& Tasks() const { return tasks_; }
  // The registered tasks that asked for a timer tick at registration.
  const std::map<int, twTask*>& PeriodicTasks() const { return periodic_tasks_; }

private:
  void ScanFolder(const std::wstring& folder);
  void RegisterTasks(const std::map<int, twTask*>& offered);
  void RegisterTreeUpdate();
  void InitializeTasks();
  twTask* FindTask(int taskId) const;
  // Every run starts with no abort pending, whatever was asked before it.
  void ClearAbort(twTask& task);
  // Posts the end of a background run that has finished and returns the run
  // record to idle; a run still going is left alone.
  void EndFinishedRun();
  void RunWorker(twTask* task, int taskId, twTaskData* data, std::promise<void> holding);

  twApp* app_;
  // Declared first, so deleted last: the registries only point here.
  twPluginObjects<twTask> owned_tasks_;
  std::map<int, twTask*> tasks_;
  std::map<int, twTask*> periodic_tasks_;
  std::unique_ptr<twTaskTreeUpdate> tree_update_;

  // The background run.  Requests, reports and resets come from the thread
  // that drives the kernel (the host's); the worker only writes the state,
  // as its last step before it releases the busy lock, so a state of 3 or 4
  // means the worker is done with the record.
  int run_requester_ = 0;  // the tool that asked, kept with the run
  int run_task_id_ = -1;
  std::atomic<int> run_state_{0};   // 0 idle, 1 running, 3 succeeded, 4 failed
  twTask* run_task_ = nullptr;      // the latest run's task, kept after it ends
  twTaskData* run_data_ = nullptr;  // the requester's, handed back with the report
  std::thread run_thread_;
};
