// A task module that stands in for the hole selection (0x2018), hole fill
// (0x201A) and mesh alignment (0x201C) tasks, whose modules come later.  It
// hands out the sdk records under the owners' rules and only records what
// reaches Execute, so that a test on the real kernel sees what a command's
// request became after the tool manager, the current tool and the task
// manager had it.  Every record counts its references and its deletion.
//
// A fourth task (kRecordingGateTask) holds the worker thread until the test
// opens its gate or the run is aborted: a busy kernel without any timing.

#include "RecordingTaskLog.h"

#include "twPluginMaps.h"
#include "twTaskAdaptor.h"
#include "twTaskDataAlignMesh.h"
#include "twTaskDataMeshHoleFill.h"
#include "twTaskDataMeshHoleSelection.h"
// Scanner control
#include "twTaskDataOstrelZnvControl.h"
#include "twVersion.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

RecordingTaskLog& Log()
{
  static RecordingTaskLog log;
  return log;
}

// The record of the gate task: nothing but the header.
class RecordingGateRecord : public twTaskData {};

template <class Record>
class CountedRecord final : public Record {
public:
  explicit CountedRecord(bool fresh) : counts_(fresh ? Log().fresh : Log().defaults), fresh_(fresh) { Made(); }
  // A fresh record that starts as a copy of `from`, operation code included.
  explicit CountedRecord(const Record& from) : Record(from), counts_(Log().fresh), fresh_(true)
  {
    this->opCode = from.opCode;
    Made();
  }
  CountedRecord(const CountedRecord&) = delete;
  CountedRecord& operator=(const CountedRecord&) = delete;
  ~CountedRecord() override
  {
    ++counts_.deleted;
    if (fresh_)
      Log().live.erase(this);
  }

  int AddRef() override
  {
    ++counts_.addRefs;
    return Record::AddRef();
  }
  int Release() override
  {
    ++counts_.releases;
    return Record::Release();
  }

private:
  void Made()
  {
    ++counts_.made;
    if (fresh_) {
      Log().live.insert(this);
      Log().madeFresh.push_back(this);
    }
  }

  RecordCounts& counts_;
  bool fresh_;
};

// New records from the constructor: the hole tasks.
enum class NewRecords { kConstructed, kCopyOfDefault };

template <class Record>
class RecordingTask : public twTaskAdaptor {
public:
  explicit RecordingTask(NewRecords rule) : rule_(rule) {}

  twTaskData* CreateTaskData() override
  {
    if (rule_ == NewRecords::kCopyOfDefault)
      return new CountedRecord<Record>(static_cast<const Record&>(defaults_));
    return new CountedRecord<Record>(true);
  }
  twTaskData* GetDefaultTaskData() override { return &defaults_; }
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override
  {
    auto* from = dynamic_cast<const Record*>(source);
    auto* to = dynamic_cast<Record*>(destination);
    if (!from || !to)
      return;
    *to = *from;
    to->opCode = from->opCode;
  }

  bool Execute(twTaskData* data) override
  {
    auto* record = dynamic_cast<Record*>(data);
    if (!record)
      return false;
    Hold();
    RecordedRun run;
    run.taskId = task_id_;
    run.opCode = record->opCode;
    run.runMode = record->runMode;
    run.targetKind = record->targetKind;
    run.references = record->refCount;
    run.record = record;
    run.onDefault = record == &defaults_;
    run.thread = std::this_thread::get_id();
    run.fields = std::make_shared<const Record>(*record);
    Log().runs.push_back(std::move(run));
    return true;
  }

protected:
  virtual void Hold() {}

private:
  NewRecords rule_;
  CountedRecord<Record> defaults_{false};
};

std::mutex gateMutex;
std::condition_variable gateChanged;
bool gateOpen = false;
bool gateEntered = false;

// Runs until the gate opens or the run is aborted; logs afterwards, so the
// test never reads the log while the worker writes it.
class GateTask final : public RecordingTask<RecordingGateRecord> {
public:
  GateTask() : RecordingTask(NewRecords::kConstructed) {}

  bool SetAbort(bool abort) override
  {
    {
      const std::lock_guard<std::mutex> lock(gateMutex);
      twTaskAdaptor::SetAbort(abort);
    }
    gateChanged.notify_all();
    return abort;
  }

protected:
  void Hold() override
  {
    std::unique_lock<std::mutex> lock(gateMutex);
    gateEntered = true;
    gateChanged.notify_all();
    gateChanged.wait(lock, [this] { return gateOpen || IsAborted(); });
  }
};

}  // namespace

// Fresh tasks on every call, as a real module builds them; they record into
// the module's one log.
TW_EXPORT twTaskMap* GetTaskMap()
{
  static twTaskMap map;
  map = {{twTaskDataMeshHoleSelection::kTaskId,
          new RecordingTask<twTaskDataMeshHoleSelection>(NewRecords::kCopyOfDefault)},
         {twTaskDataMeshHoleFill::kTaskId, new RecordingTask<twTaskDataMeshHoleFill>(NewRecords::kCopyOfDefault)},
         {0x201C, new RecordingTask<twTaskDataAlignMesh>(NewRecords::kCopyOfDefault)},
         {kRecordingGateTask, new GateTask},
         // Scanner control: the scanner plug-in's control task.
         {0x8036, new RecordingTask<twTaskDataOstrelZnvControl>(NewRecords::kCopyOfDefault)}};
  return &map;
}

TW_EXPORT RecordingTaskLog* RecordingLog() { return &Log(); }

// Blocks until the gate task is inside its run.
TW_EXPORT void WaitForRecordingGate()
{
  std::unique_lock<std::mutex> lock(gateMutex);
  gateChanged.wait(lock, [] { return gateEntered; });
}

TW_EXPORT void OpenRecordingGate()
{
  {
    const std::lock_guard<std::mutex> lock(gateMutex);
    gateOpen = true;
  }
  gateChanged.notify_all();
}
