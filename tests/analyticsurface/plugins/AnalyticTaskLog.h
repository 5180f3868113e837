#pragma once
// What the stand-in reverse-orientation task saw.  The task module
// (AnalyticTaskPlugin.cpp) fills one log per loaded copy and hands it out
// through its "TaskLog" export; module and test share this header, so they
// agree on the layout.

#include <vector>

// One run, with the record's fields as the run found them.
struct AnalyticTaskRun {
  int taskId = 0;
  int opCode = 0;
  int meshIndex = -1;
  // The record's reference count during the run.
  int references = 0;
  // Live faces of the mesh the record names, as the run began; -1 when the
  // surface manager has no such mesh.
  int meshFaces = -1;
};

class AnalyticTaskLog {
public:
  std::vector<AnalyticTaskRun> runs;
  // Records made by the task's CreateTaskData and not yet deleted.
  int liveRecords = 0;
};
