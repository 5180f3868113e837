#pragma once
// The hot-key status task (task 5): it only holds its record, whose three
// words the hosts keep there; running it does nothing and succeeds.

#include "twTaskAdaptor.h"

class twTaskHotKeyStatus : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 5;

  // A fresh record filled from the module's default record.
  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  // The header after the reference count (operation code included) and
  // every field; both must be records of this task, otherwise nothing is
  // copied.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
