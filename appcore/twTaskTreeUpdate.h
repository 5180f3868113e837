#pragma once
// The kernel's own task, registered under id 6 whatever the modules offer.
// Hosts fill its default record (twTaskDataTreeUpdate) and request it; the
// tool manager carries the edit out with ApplyEdit before the request
// reaches the current tool, so the task's own run only has to succeed.

#include "twTaskAdaptor.h"

class twApp;

class twTaskTreeUpdate : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 6;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;

  // Carries out the edit of a tree-update record: select, unselect, lock,
  // unlock, rename, annotate, delete, show and hide.  True except where a
  // delete request hands back the current tool's answer; a record of
  // another class, a missing manager or object changes nothing.  The caller
  // holds the application lock.
  static bool ApplyEdit(twApp* app, twTaskData* data);
};
