// A task module standing in for the task the file-format handlers request
// and that no module of the system offers: point-cloud scale (0x100A).
// Each run is logged with its record's fields; the scale also does its
// work, so that a test sees whether the handler left it to the task or did
// it a second time.  Point deletion (0x1002) and mesh deletion (0x200B) are
// twKernel's own tasks and face feature selection (0x2003) twMeshSelection's,
// which the tests' hosts load beside this module.
//
// Records are made as subclasses of the shared sdk records, so a handler
// that finds them by dynamic_cast shows that the cast works across modules.

#include "FileIOTaskLog.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPluginMaps.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twTaskAdaptor.h"
#include "twTaskDataPointCloudScale.h"
#include "twVersion.h"

#include <algorithm>
#include <list>
#include <stdexcept>

namespace {

FileIOTaskLog& Log()
{
  static FileIOTaskLog log;
  return log;
}

// A record that counts itself, so that a test sees every reference given
// back.
template <class Record>
class CountedRecord final : public Record {
public:
  CountedRecord() { ++Log().liveRecords; }
  CountedRecord(const CountedRecord&) = delete;
  CountedRecord& operator=(const CountedRecord&) = delete;
  ~CountedRecord() override { --Log().liveRecords; }
};

template <class Record>
class LoggedTask : public twTaskAdaptor {
public:
  twTaskData* CreateTaskData() override { return new CountedRecord<Record>; }
  twTaskData* GetDefaultTaskData() override { return &defaults_; }
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override
  {
    auto* from = dynamic_cast<const Record*>(source);
    auto* to = dynamic_cast<Record*>(destination);
    if (from && to)
      *to = *from;
  }

  bool Execute(twTaskData* data) override
  {
    auto* record = dynamic_cast<Record*>(data);
    if (!record)
      return false;
    FileIOTaskRequest request;
    request.taskId = task_id_;
    request.opCode = record->opCode;
    request.targetKind = record->targetKind;
    request.references = record->refCount;
    Look(*record, request);
    Log().requests.push_back(request);
    if (Log().throwingTask == task_id_)
      throw std::runtime_error("scripted failure");
    if (Log().decliningTask == task_id_)
      return false;
    Act(*record);
    return true;
  }

private:
  twDataBaseMgr* Database() { return app_ ? app_->GetDataBaseMgr() : nullptr; }

  void Look(twTaskData&, FileIOTaskRequest&) {}
  void Look(twTaskDataPointCloudScale& record, FileIOTaskRequest& request)
  {
    std::copy_n(record.modeWords, 2, request.modeWords);
    std::copy_n(record.factors, 3, request.factors);
    if (twPointMgr* points = Database() ? Database()->GetPointMgr() : nullptr)
      if (const std::list<int>* selected = points->GetSelectionList())
        request.selectedObjects.assign(selected->begin(), selected->end());
  }

  void Act(twTaskData&) {}
  // Every point set on the selection list, about the origin.
  void Act(twTaskDataPointCloudScale& record)
  {
    twPointMgr* points = Database() ? Database()->GetPointMgr() : nullptr;
    const std::list<int>* selected = points ? points->GetSelectionList() : nullptr;
    if (!selected)
      return;
    for (const int index : *selected) {
      twPointSet* set = points->GetPointSet(index);
      twVec3f* positions = set ? set->GetAttributeArrayVec3f(27) : nullptr;
      for (int i = 0; positions && i < set->GetNumElements(); ++i)
        positions[i] = twVec3f(positions[i].x * record.factors[0], positions[i].y * record.factors[1],
                               positions[i].z * record.factors[2]);
    }
  }

  Record defaults_;
};

}  // namespace

// A fresh task on every call, as a real module builds them; it logs into
// the module's one task log.
TW_EXPORT twTaskMap* GetTaskMap()
{
  static twTaskMap map;
  map = {{twTaskDataPointCloudScale::kTaskId, new LoggedTask<twTaskDataPointCloudScale>}};
  return &map;
}

TW_EXPORT FileIOTaskLog* TaskLog() { return &Log(); }
