#include "twTaskMgrImpl.h"

#include "twAppImpl.h"
#include "twComplexObject.h"
#include "twDataBaseMgr.h"
#include "twObjectMgr.h"
#include "twPluginLoader.h"
#include "twPluginMaps.h"
#include "twStringConv.h"
#include "twTask.h"
#include "twTaskData.h"
#include "twTaskRunFlags.h"
#include "twTaskTreeUpdate.h"
#include "twToolMgr.h"

#include <chrono>
#include <cstdio>

namespace {

constexpr int kTreeUpdateTaskId = 6;
constexpr int kFlagAbortTask = 0x10001;

// Waiting for the kernel to become free is polling by design: the caller's
// thread serves the updates between two tries, a background request only
// waits.
constexpr auto kCallerPoll = std::chrono::milliseconds(10);
constexpr auto kBackgroundPoll = std::chrono::milliseconds(100);

// Set on the worker thread to the manager it works for.
thread_local const twTaskMgrImpl* t_worker_of = nullptr;

// The busy lock is the kernel's own (modules see only IsBusy); the task
// manager is only ever built by the kernel's application object.
class BusyHold {
public:
  explicit BusyHold(twApp* app) : app_(static_cast<twAppImpl&>(*app)) { app_.LockBusy(); }
  ~BusyHold() { app_.UnlockBusy(); }
  BusyHold(const BusyHold&) = delete;
  BusyHold& operator=(const BusyHold&) = delete;

private:
  twAppImpl& app_;
};

void ReportFailure(int taskId) { std::printf("Task 0x%x failed (-1)\n", static_cast<unsigned>(taskId)); }

// The registry's own reference: see GetDefaultTaskData.
void PinDefaultRecord(twTask& task)
{
  try {
    if (twTaskData* defaults = task.GetDefaultTaskData())
      defaults->AddRef();
  } catch (...) {
    // A task without a usable default record still runs on records it is
    // given.
  }
}

// Tasks write much of what they change straight through attribute
// pointers, which the objects' change serials do not see.  When a run ends,
// every object of the record's kind is marked changed, so that no drawing
// cache keeps showing what was there before the task.
void MarkTargetsChanged(twApp* app, const twTaskData* data)
{
  twDataBaseMgr* database = app && data ? app->GetDataBaseMgr() : nullptr;
  twObjectMgr* manager = database ? database->GetObjectMgr(data->targetKind) : nullptr;
  if (!manager)
    return;
  int index = 0;
  for (bool more = manager->GetFirstObjectIndex(&index); more; more = manager->GetNextObjectIndex(&index))
    if (auto* object = dynamic_cast<twComplexObject*>(manager->GetObject(index)))
      object->MarkChanged();
}

// Runs the task and marks its targets changed, also when it throws, unless
// the run said that it changed nothing.
bool ExecuteMarking(twApp* app, twTask& task, twTaskData* data)
{
  struct Mark {
    twApp* app;
    twTaskData* data;
    ~Mark()
    {
      if (data && (data->flags & twTaskRunFlag::kChangedNothing)) {
        data->flags &= uint8_t(~twTaskRunFlag::kChangedNothing);
        return;
      }
      MarkTargetsChanged(app, data);
    }
  } mark{app, data};
  if (data)
    data->flags &= uint8_t(~twTaskRunFlag::kChangedNothing);
  return task.Execute(data);
}

}  // namespace

twTaskMgrImpl::twTaskMgrImpl(twApp* app, const std::wstring& pluginFolder) : app_(app)
{
  if (!pluginFolder.empty()) {
    // Plugins first: an id that a module there offers cannot be taken over
    // by a scanner module.
    ScanFolder(pluginFolder + L"/Plugins");
    ScanFolder(pluginFolder + L"/Scanners");
  }
  RegisterTreeUpdate();
}

twTaskMgrImpl::~twTaskMgrImpl() { JoinRun(false); }

void twTaskMgrImpl::JoinRun(bool abort)
{
  if (!run_thread_.joinable())
    return;
  if (abort && run_task_)
    run_task_->SetAbort(true);
  run_thread_.join();
}

void twTaskMgrImpl::ScanFolder(const std::wstring& folder)
{
  struct Pass {
    const char* search_label;
    const char* export_name;
    const char* found_label;
  };
  // Scanner tasks come in maps of the same form and share the one registry.
  static constexpr Pass kPasses[] = {{"TaskMgr search task", "GetTaskMap", "Get task"},
                                     {"TaskMgr search scanner", "GetScannerMap", "Get Scanner"}};

  const std::string pattern = twWideToUtf8(folder) + "/tw*.so";
  const std::vector<std::wstring> modules = twListPlugins(folder);
  for (const Pass& pass : kPasses) {
    std::printf("%s: %s\n", pass.search_label, pattern.c_str());
    for (const std::wstring& path : modules) {
      const auto* tasks = twLoadPluginEntry<twTaskMap>(path, pass.export_name);
      if (!tasks || tasks->empty())
        continue;
      std::printf("%s: %s\n", pass.found_label, twWideToUtf8(path).c_str());
      owned_tasks_.AdoptAll(*tasks);
      RegisterTasks(*tasks);
    }
  }
}

void twTaskMgrImpl::RegisterTasks(const std::map<int, twTask*>& offered)
{
  for (const auto& [id, task] : offered) {
    if (!task || tasks_.count(id))
      continue;
    bool periodic = false;
    try {
      task->SetApp(app_);
      task->SetTaskId(id);
      periodic = task->IsPeriodic();
    } catch (...) {
      // A task that cannot even be set up is left out; the module's other
      // tasks still register.
      continue;
    }
    tasks_[id] = task;
    if (periodic)
      periodic_tasks_[id] = task;
    PinDefaultRecord(*task);
  }
}

void twTaskMgrImpl::RegisterTreeUpdate()
{
  // A module's task under 6 loses the id completely, timer ticks included.
  periodic_tasks_.erase(kTreeUpdateTaskId);
  tree_update_ = std::make_unique<twTaskTreeUpdate>();
  tree_update_->SetApp(app_);
  tree_update_->SetTaskId(kTreeUpdateTaskId);
  tasks_[kTreeUpdateTaskId] = tree_update_.get();
  PinDefaultRecord(*tree_update_);
}

void twTaskMgrImpl::InitializeTasks()
{
  for (const auto& [id, task] : tasks_) {
    try {
      task->Initialize();
    } catch (...) {
    }
  }
}

twTask* twTaskMgrImpl::FindTask(int taskId) const
{
  const auto it = tasks_.find(taskId);
  return it == tasks_.end() ? nullptr : it->second;
}

void twTaskMgrImpl::ClearAbort(twTask& task)
{
  app_->SetBooleanFlag(kFlagAbortTask, false, true);
  task.SetAbort(false);
}

void twTaskMgrImpl::Start(int) { InitializeTasks(); }

bool twTaskMgrImpl::HasPendingWork() { return true; }

void twTaskMgrImpl::Clear()
{
  EndFinishedRun();
  InitializeTasks();
}

bool twTaskMgrImpl::RunTask(int taskId, twTaskData* data)
{
  // The wait serves both managers, so a finished background run is reported
  // and the current tool keeps its turns while the caller waits.
  while (app_->IsBusy()) {
    Update();
    if (twToolMgr* tools = app_->GetToolMgr())
      tools->Update();
    std::this_thread::sleep_for(kCallerPoll);
  }
  twTask* task = FindTask(taskId);
  if (!task)
    return false;
  ClearAbort(*task);
  try {
    task->BeforeExecute(data);
  } catch (...) {
    // Only a preparation: the run goes on without it.
  }
  try {
    return ExecuteMarking(app_, *task, data);
  } catch (...) {
    ReportFailure(taskId);
    return false;
  }
}

bool twTaskMgrImpl::RunTaskDirect(int taskId, twTaskData* data)
{
  twTask* task = FindTask(taskId);
  if (!task)
    return false;
  ClearAbort(*task);
  return ExecuteMarking(app_, *task, data);
}

int twTaskMgrImpl::RunTaskInBackground(int requesterToolId, int taskId, twTaskData* data)
{
  // The worker's own task would wait for its own run to end, forever.
  if (t_worker_of == this)
    return -1;
  while (app_->IsBusy())
    std::this_thread::sleep_for(kBackgroundPoll);
  twTask* task = FindTask(taskId);
  if (!task)
    return -1;
  app_->SetBooleanFlag(kFlagAbortTask, false, true);

  // The kernel is free, so an earlier worker has released the busy lock and
  // is done; its report must go out before the record is reused, or its
  // requester would never get its record back.
  EndFinishedRun();

  run_requester_ = requesterToolId;
  run_task_id_ = taskId;
  run_task_ = task;
  run_data_ = data;
  run_state_.store(1);
  task->SetAbort(false);

  // Returning only once the worker holds the busy lock keeps the next
  // request, and RunTask, waiting until this run has ended.
  std::promise<void> holding;
  std::future<void> held = holding.get_future();
  run_thread_ = std::thread(&twTaskMgrImpl::RunWorker, this, task, taskId, data, std::move(holding));
  held.wait();
  return taskId;
}

void twTaskMgrImpl::RunWorker(twTask* task, int taskId, twTaskData* data, std::promise<void> holding)
{
  t_worker_of = this;
  const BusyHold busy(app_);
  holding.set_value();
  bool succeeded = false;
  try {
    succeeded = ExecuteMarking(app_, *task, data);
  } catch (...) {
    // A failing task must not take the process down with it, nor keep the
    // kernel busy: it ends as a failed run and is reported like one.
    ReportFailure(taskId);
  }
  // Before the busy lock goes: whoever finds the kernel free sees the state.
  run_state_.store(succeeded ? 3 : 4);
}

void twTaskMgrImpl::EndFinishedRun()
{
  if (!run_thread_.joinable())
    return;
  const int state = run_state_.load();
  if (state != 3 && state != 4)
    return;
  run_thread_.join();
  twTaskData* data = run_data_;
  const int taskId = run_task_->GetTaskId();
  run_state_.store(0);
  run_task_id_ = -1;
  run_data_ = nullptr;
  // Last, so that a tool manager that calls back finds the record idle.
  if (twToolMgr* tools = app_->GetToolMgr())
    tools->PostEvent(taskId, data, state);
}

int twTaskMgrImpl::StartTask(int, int, twTaskData*) { return -1; }

int twTaskMgrImpl::GetRunningTaskID() { return app_->IsBusy() ? run_task_id_ : -1; }

int twTaskMgrImpl::GetRunningTaskState(int) { return app_->IsBusy() ? run_state_.load() : 0; }

void twTaskMgrImpl::AbortCurrentTask()
{
  app_->SetBooleanFlag(kFlagAbortTask, true, true);
  if (app_->IsBusy() && run_task_)
    run_task_->SetAbort(true);
}

bool twTaskMgrImpl::Reserved10() { return true; }
bool twTaskMgrImpl::Reserved11() { return true; }
bool twTaskMgrImpl::Reserved12() { return true; }

bool twTaskMgrImpl::Update()
{
  EndFinishedRun();
  for (const auto& [id, task] : periodic_tasks_)
    task->OnTimer();
  return true;
}

twTaskData* twTaskMgrImpl::GetDefaultTaskData(int taskId)
{
  twTask* task = FindTask(taskId);
  if (!task)
    return nullptr;
  twTaskData* data = task->GetDefaultTaskData();
  if (data)
    data->taskId = taskId;
  return data;
}

twTaskData* twTaskMgrImpl::CreateTaskData(int taskId)
{
  twTask* task = FindTask(taskId);
  if (!task)
    return nullptr;
  twTaskData* data = task->CreateTaskData();
  if (data)
    data->taskId = taskId;
  return data;
}

void twTaskMgrImpl::CopyTaskData(int taskId, const twTaskData* source, twTaskData* destination)
{
  if (twTask* task = FindTask(taskId))
    task->CopyTaskData(source, destination);
}

int twTaskMgrImpl::SaveState(int stateId) { return stateId; }
void twTaskMgrImpl::SetState(int) {}
void twTaskMgrImpl::DeleteState(int) {}
