#pragma once
// The box widget editor task (task 0xE004): stores, shows, hides or deletes
// the analytic box whose id is the value of the record's box flag (the
// clipping box the box widget edits).  Operations: 0 store the record's box
// and show it (an empty box hides the box and fails), 1 hide, 2 delete and
// hide; 3, 4, 5 and 7 do nothing and succeed; 6 and unknown codes fail.
// Without the analytic-surface module every operation fails.

#include "twTaskAdaptor.h"

class twTaskBoxWidgetEditor : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0xE004;

  // A fresh record filled from the module's default record.
  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  // The header after the reference count (operation code included) and
  // every field; both must be records of this task, otherwise nothing is
  // copied.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
