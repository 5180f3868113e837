#pragma once
// The kernel's task manager.  Its constructor registers the tasks and the
// scanner tasks that the modules of Plugins and Scanners offer: the first
// module (in folder order) that offers an id keeps it.

#include "twTaskMgr.h"

#include <map>
#include <string>

class twApp;
class twTask;

// Besides discovery, Start, HasPendingWork and the record hand-out, the
// operations answer neutrally until their work is built.
class twTaskMgrImpl : public twTaskMgr {
public:
  // An empty plug-in folder (no root found) registers nothing.
  twTaskMgrImpl(twApp* app, const std::wstring& pluginFolder);

  void Start(int unused) override;
  bool HasPendingWork() override;
  void Clear() override;
  bool RunTask(int taskId, twTaskData* data) override;
  bool RunTaskDirect(int taskId, twTaskData* data) override;
  int RunTaskInBackground(int requesterToolId, int taskId, twTaskData* data) override;
  int StartTask(int a, int b, twTaskData* data) override;
  int GetRunningTaskID() override;
  int GetRunningTaskState(int unused) override;
  void AbortCurrentTask() override;
  bool Reserved10() override;
  bool Reserved11() override;
  bool Reserved12() override;
  bool Update() override;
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
  twTask* FindTask(int taskId) const;

  twApp* app_;
  std::map<int, twTask*> tasks_;
  std::map<int, twTask*> periodic_tasks_;
};
