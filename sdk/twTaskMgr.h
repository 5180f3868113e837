#pragma once
// The task manager: the registry of tasks by id and the one place where a
// task's Execute is called.  Tools, tasks and the kernel run tasks through
// it in the caller's thread (after waiting until the kernel is not busy, or
// at once) or on its one worker thread; it hands out parameter records by
// task id and reports finished background runs to the tool manager on the
// timer.  Modules reach it through twApp::GetTaskMgr; the operation order is
// shared by all of them.
//
// An id that no module registered makes every operation fail quietly (false,
// -1 or null).

class twTaskData;

class twTaskMgr {
public:
  // Start-up call of the application object; does nothing.
  virtual void Start(int unused) = 0;
  // Always true once constructed, so the timer runs Update on every tick.
  virtual bool HasPendingWork() = 0;
  // Ends a finished background run, then re-initialises every task.
  virtual void Clear() = 0;
  // Waits while the kernel is busy (serving the task and tool managers'
  // updates), then runs the task in the caller's thread.
  virtual bool RunTask(int taskId, twTaskData* data) = 0;
  // Runs the task in the caller's thread at once; exceptions pass through.
  virtual bool RunTaskDirect(int taskId, twTaskData* data) = 0;
  // Runs the task on the worker thread with a record the requester gives
  // away until the completion report; answers taskId, or -1.
  virtual int RunTaskInBackground(int requesterToolId, int taskId, twTaskData* data) = 0;
  // Reserved; answers -1.
  virtual int StartTask(int a, int b, twTaskData* data) = 0;
  // The background run while the background lock is held; -1 / 0 otherwise.
  virtual int GetRunningTaskID() = 0;
  virtual int GetRunningTaskState(int unused) = 0;
  // Raises the abort flag for the running task.
  virtual void AbortCurrentTask() = 0;
  // Reserved slots; answer true.
  virtual bool Reserved10() = 0;
  virtual bool Reserved11() = 0;
  virtual bool Reserved12() = 0;
  // Timer work: reports a finished background run, ticks periodic tasks.
  virtual bool Update() = 0;
  // The task's persistent default record, which commands edit in place.
  virtual twTaskData* GetDefaultTaskData(int taskId) = 0;
  // A new record of the task's record class, reference count 0.
  virtual twTaskData* CreateTaskData(int taskId) = 0;
  virtual void CopyTaskData(int taskId, const twTaskData* source, twTaskData* destination) = 0;
  // The task manager keeps no state of its own: SaveState answers the id,
  // the other two do nothing.
  virtual int SaveState(int stateId) = 0;
  virtual void SetState(int stateId) = 0;
  virtual void DeleteState(int stateId) = 0;

  // Last in the shared order; it deletes no task.
  virtual ~twTaskMgr() = default;
};
