#pragma once
// The kernel's own task, registered under id 6 whatever the modules offer.
// Hosts fill its default record and request it; the tool manager carries
// the edit out before the request reaches the current tool, so the task's
// own run only has to succeed.

#include "twTaskAdaptor.h"

class twTaskTreeUpdate : public twTaskAdaptor {
public:
  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
