#pragma once
// The record of the field-backup task (task 1), which keeps the undo backup
// of the data a tool edits.  The header's operation code selects the
// operation (begin, commit, restore and end of each kind of backup, and
// direct field operations).

#include "twTaskData.h"

class twTaskDataBackupField : public twTaskData {
public:
  twTaskDataBackupField() { targetKind = -1; }

  // 0 the point sets, 2 all meshes, 3 the selected meshes.
  int32_t objectSelection = 2;
  // The attribute of the direct field operations.
  int32_t attributeId = 0;
  // Copied with the record; the task does not read it.
  int32_t spare = 0;
  // Whether the task reports progress.
  uint8_t report = 0;
};
