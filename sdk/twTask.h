#pragma once
// A task: an operation the task manager runs on a parameter record.  Tasks
// are registered by id from the modules' task maps; the operation order is
// shared by every module.

class twApp;
class twTaskData;

class twTask {
public:
  virtual twApp* SetApp(twApp* app) = 0;
  virtual twApp* GetApp() = 0;
  virtual int SetTaskId(int id) = 0;
  virtual int GetTaskId() = 0;
  virtual int IntQuery1() = 0;
  // A new record of the task's own class, reference count 0.
  virtual twTaskData* CreateTaskData() = 0;
  // The task's module-wide default record, which commands edit in place.
  virtual twTaskData* GetDefaultTaskData() = 0;
  virtual void CopyTaskData(const twTaskData* source, twTaskData* destination) = 0;
  virtual bool Initialize() = 0;
  virtual bool Execute(twTaskData* data) = 0;
  virtual bool SetAbort(bool abort) = 0;
  // Periodic tasks get OnTimer on every tick of the task manager.
  virtual bool IsPeriodic() = 0;
  virtual bool OnTimer() = 0;
  virtual int IntQuery2() = 0;
  virtual bool BeforeExecute(twTaskData* data) = 0;
  virtual bool Hook1(void* arg) = 0;
  virtual bool Hook2(void* arg) = 0;
  virtual bool Hook3(void* arg) = 0;

  virtual ~twTask() = default;
};
