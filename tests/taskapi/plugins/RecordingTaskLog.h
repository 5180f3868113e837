#pragma once
// What the recording task module (RecordingTaskPlugin.cpp) saw: every run
// with a copy of its record as Execute found it, and the life of every
// record the module made.  The module fills one log per loaded copy and
// hands it out through its "RecordingLog" export; module and test share
// this header, so they agree on the layout.

#include "twTaskData.h"

#include <memory>
#include <set>
#include <thread>
#include <vector>

// Task ids of the module besides the sdk ones (0x2018, 0x201A, 0x201C):
// a task that holds the worker thread until the test opens its gate.
inline constexpr int kRecordingGateTask = 0x7E57;

// One Execute.
struct RecordedRun {
  int taskId = 0;  // the task's own id, as the task manager set it
  int opCode = 0;
  int runMode = 0;
  int targetKind = 0;
  int references = 0;  // the record's reference count during the run
  const twTaskData* record = nullptr;
  bool onDefault = false;  // the record is the task's default record
  std::thread::id thread;  // the thread Execute ran on
  // A plain copy of the record (of its sdk class) as the run found it; the
  // header copy leaves the reference count and the operation code behind.
  std::shared_ptr<const twTaskData> fields;

  template <class Record>
  const Record* As() const
  {
    return dynamic_cast<const Record*>(fields.get());
  }
};

// References and lifetimes of one kind of record, counted by the records
// themselves.
struct RecordCounts {
  int made = 0;
  int deleted = 0;
  int addRefs = 0;
  int releases = 0;
};

class RecordingTaskLog {
public:
  std::vector<RecordedRun> runs;
  // Records handed out by CreateTaskData (the commands' new records and the
  // copies a background run works on).
  RecordCounts fresh;
  // The tasks' default records.
  RecordCounts defaults;
  // Fresh records made and not yet deleted.
  std::set<const twTaskData*> live;
  // Every fresh record ever made, in order.
  std::vector<const twTaskData*> madeFresh;
};
