#pragma once
// The plane-widget edit request (task 0xF002).  The plane-widget editor
// tool carries the request out when it is current (twToolPlaneWidgetEditor::
// OnTaskRequest); run as a task it does nothing and succeeds.

#include "twTaskAdaptor.h"

class twTaskEditPlaneWidget : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0xF002;

  // A fresh record filled from the module's default record.
  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  // The header after the reference count (operation code included) and
  // every field; both must be records of this task, otherwise nothing is
  // copied.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
