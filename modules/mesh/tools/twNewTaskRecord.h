#pragma once
// twNewTaskRecord: the parameter record of a task, made by the module that
// registers the task and typed for the tool that fills it.
//
// The answer holds one reference, which belongs to the caller.  It is null
// when no module registers the task, or when the record made is not of the
// class the caller reads: such a record is of no use and is released at
// once, so that a foreign record neither leaks nor gets misread.

#include "twHeldTaskData.h"
#include "twTaskData.h"
#include "twTaskMgr.h"

#include <utility>

template <class Record>
Record* twNewTaskRecord(twTaskMgr* tasks, int taskId)
{
  twTaskData* made = tasks ? tasks->CreateTaskData(taskId) : nullptr;
  if (!made)
    return nullptr;
  made->AddRef();
  if (auto* record = dynamic_cast<Record*>(made))
    return record;
  made->Release();
  return nullptr;
}

// The same record for a caller that keeps it: the reference goes into
// `holder`, which gives it back when it goes or takes another record, so
// the record is released exactly once whoever reads the answer.  The
// holder is left as it was when the answer is null.
template <class Record>
Record* twHoldTaskRecord(twTaskMgr* tasks, int taskId, twHeldTaskData& holder)
{
  twHeldTaskData made(tasks, taskId);
  Record* record = made.As<Record>();
  if (record)
    holder = std::move(made);
  return record;
}
