#pragma once
// The shared defaults of every task.  A task class derives from it and
// implements CreateTaskData, GetDefaultTaskData, CopyTaskData and Execute.

#include "twTask.h"

#include <atomic>

class twTaskAdaptor : public virtual twTask {
public:
  twApp* SetApp(twApp* app) override { return app_ = app; }
  twApp* GetApp() override { return app_; }
  int SetTaskId(int id) override { return task_id_ = id; }
  int GetTaskId() override { return task_id_; }
  int IntQuery1() override { return 0; }
  bool Initialize() override { return true; }
  bool Execute(twTaskData*) override { return true; }
  // The flag is per task object; the running task reads it from its own
  // thread while another thread raises it.
  bool SetAbort(bool abort) override
  {
    aborted_.store(abort);
    return abort;
  }
  bool IsPeriodic() override { return false; }
  bool OnTimer() override { return true; }
  int IntQuery2() override { return 1; }
  bool BeforeExecute(twTaskData*) override { return true; }
  bool Hook1(void*) override { return true; }
  bool Hook2(void*) override { return true; }
  bool Hook3(void*) override { return true; }

  bool IsAborted() const { return aborted_.load(); }

protected:
  twApp* app_ = nullptr;
  int task_id_ = -1;
  std::atomic<bool> aborted_{false};
};
