#pragma once
// A stand-in for libtwAppCore.so for the task command tests: the twApi_
// calls that the task command library makes, each recorded in order, with
// records, flags and busy answers set up by the test.  Nothing runs a task:
// a request is only noted (and shown to the test's observer as the record
// stands at that moment), and waits cost nothing because twApi_Sleep only
// counts.  The library's objects are linked against this library instead of
// the kernel, so every call they make lands here.

#include "twApi.h"

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct twStubCall {
  std::string function;  // without the "twApi_" prefix
  int id = 0;            // task id, flag id
  twTaskData* record = nullptr;
  int value = 0;  // request flag, flag component, milliseconds
};

class __attribute__((visibility("default"))) twStubKernel {
public:
  static twStubKernel& Get();

  // Back to a kernel with no task, no flag, an idle state and no calls.
  void Reset();

  // The calls made, in order, and those of one function.
  std::vector<twStubCall> calls;
  std::vector<twStubCall> CallsOf(const std::string& function) const;
  // Milliseconds of every twApi_Sleep, in order.
  std::vector<int> Sleeps() const;

  // Task id -> maker of new records (twApi_CreateTaskData); a maker may
  // hand out null.  Task id -> default record (twApi_GetDefaultTaskData).
  std::map<int, std::function<twTaskData*()>> newRecords;
  std::map<int, twTaskData*> defaultRecords;
  // Shown every request with the record as it is when requested.
  std::function<void(int taskId, twTaskData* record, int flag)> onRequest;
  // Scanner control: what twApi_OnTaskRequest answers after onRequest (0: the
  // task refused, as a port selection that binds no scanner).
  int requestAnswer = 1;

  // Answers of twApi_IsTaskComplete in turn; 1 (idle) once they run out.
  std::deque<int> completeAnswers;
  // Called at every poll with its number (from 0), before the answer.
  std::function<void(int poll)> onPoll;
  int polls = 0;

  std::map<int, int> boolFlags;
  std::map<int, int> longFlags;
  std::map<int, float> floatFlags;
  std::map<int, std::array<float, 3>> vec3fFlags;
  // What twApi_GetImportData hands out.
  twImportExportData* importData = nullptr;
  // Decimation: what twApi_GetApp hands out (noted with the type asked
  // for), and the type twApi_GetAppType answers.
  twApp* app = nullptr;
  int appType = 999;
};
