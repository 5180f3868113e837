#pragma once
// What the stand-in task of the file-format tests saw.  The task module
// (FileIOTaskPlugin.cpp) fills one log per loaded copy and hands it out
// through its "TaskLog" export; module and test share this header, so they
// agree on the layout.

#include <utility>
#include <vector>

// One run of a task, with the record's fields as the run found them.
struct FileIOTaskRequest {
  int taskId = 0;
  int opCode = 0;
  int targetKind = 0;
  // The record's reference count during the run.
  int references = 0;

  // Point-cloud scale (0x100A): the record's words and the point manager's
  // selection list.
  int modeWords[2] = {0, 0};
  float factors[3] = {0.0f, 0.0f, 0.0f};
  std::vector<int> selectedObjects;
};

class FileIOTaskLog {
public:
  std::vector<FileIOTaskRequest> requests;
  // Records made by the tasks' CreateTaskData and not yet deleted.
  int liveRecords = 0;

  // The script, set before the request: the run of this task id throws.
  int throwingTask = 0;
  // The run of this task id answers false and changes nothing.
  int decliningTask = 0;

  std::vector<int> TaskIds() const
  {
    std::vector<int> ids;
    for (const FileIOTaskRequest& request : requests)
      ids.push_back(request.taskId);
    return ids;
  }
};
