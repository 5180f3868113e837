#include "twTaskMgrImpl.h"

#include "twPluginLoader.h"
#include "twPluginMaps.h"
#include "twStringConv.h"
#include "twTask.h"
#include "twTaskData.h"

#include <cstdio>

twTaskMgrImpl::twTaskMgrImpl(twApp* app, const std::wstring& pluginFolder) : app_(app)
{
  if (pluginFolder.empty())
    return;
  // Plugins first: an id that a module there offers cannot be taken over by
  // a scanner module.
  ScanFolder(pluginFolder + L"/Plugins");
  ScanFolder(pluginFolder + L"/Scanners");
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
      const auto* tasks = static_cast<twTaskMap*>(twLoadPluginEntry(path, pass.export_name));
      if (!tasks || tasks->empty())
        continue;
      std::printf("%s: %s\n", pass.found_label, twWideToUtf8(path).c_str());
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
  }
}

twTask* twTaskMgrImpl::FindTask(int taskId) const
{
  const auto it = tasks_.find(taskId);
  return it == tasks_.end() ? nullptr : it->second;
}

void twTaskMgrImpl::Start(int)
{
  for (const auto& [id, task] : tasks_) {
    try {
      task->Initialize();
    } catch (...) {
    }
  }
}

bool twTaskMgrImpl::HasPendingWork() { return true; }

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

void twTaskMgrImpl::Clear() {}
bool twTaskMgrImpl::RunTask(int, twTaskData*) { return false; }
bool twTaskMgrImpl::RunTaskDirect(int, twTaskData*) { return false; }
int twTaskMgrImpl::RunTaskInBackground(int, int, twTaskData*) { return -1; }
int twTaskMgrImpl::StartTask(int, int, twTaskData*) { return -1; }
int twTaskMgrImpl::GetRunningTaskID() { return -1; }
int twTaskMgrImpl::GetRunningTaskState(int) { return 0; }
void twTaskMgrImpl::AbortCurrentTask() {}
bool twTaskMgrImpl::Reserved10() { return false; }
bool twTaskMgrImpl::Reserved11() { return false; }
bool twTaskMgrImpl::Reserved12() { return false; }
bool twTaskMgrImpl::Update() { return false; }
int twTaskMgrImpl::SaveState(int) { return -1; }
void twTaskMgrImpl::SetState(int) {}
void twTaskMgrImpl::DeleteState(int) {}
