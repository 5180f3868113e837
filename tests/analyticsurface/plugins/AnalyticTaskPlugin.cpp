// A task module standing in for the reverse-orientation task (0x2021),
// which reversed spheres request when they are tessellated.  It only logs
// each run with its record's fields and the mesh it names: turning the mesh
// inside out is the business of the task's own module.
//
// Its records are subclasses of the shared sdk record, so a requester that
// finds them by dynamic_cast shows that the cast works across modules.

#include "AnalyticTaskLog.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPluginMaps.h"
#include "twSurfaceMgr.h"
#include "twTaskAdaptor.h"
#include "twTaskDataReverseOrientation.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twVersion.h"

namespace {

constexpr int kReverseOrientationTask = 0x2021;

AnalyticTaskLog& Log()
{
  static AnalyticTaskLog log;
  return log;
}

// A record that counts itself, so that a test sees every reference given
// back.
class CountedRecord final : public twTaskDataReverseOrientation {
public:
  CountedRecord() { ++Log().liveRecords; }
  CountedRecord(const CountedRecord&) = delete;
  CountedRecord& operator=(const CountedRecord&) = delete;
  ~CountedRecord() override { --Log().liveRecords; }
};

class ReverseOrientationStandIn : public twTaskAdaptor {
public:
  twTaskData* CreateTaskData() override { return new CountedRecord; }
  twTaskData* GetDefaultTaskData() override { return &defaults_; }
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override
  {
    auto* from = dynamic_cast<const twTaskDataReverseOrientation*>(source);
    auto* to = dynamic_cast<twTaskDataReverseOrientation*>(destination);
    if (from && to)
      *to = *from;
  }

  bool Execute(twTaskData* data) override
  {
    auto* record = dynamic_cast<twTaskDataReverseOrientation*>(data);
    if (!record)
      return false;
    AnalyticTaskRun run;
    run.taskId = task_id_;
    run.opCode = record->opCode;
    run.meshIndex = record->meshIndex;
    run.references = record->refCount;
    twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
    twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
    twTriMesh* mesh = meshes ? meshes->GetMesh(record->meshIndex) : nullptr;
    if (mesh && mesh->GetTriSet())
      run.meshFaces = mesh->GetTriSet()->GetNumLiveElements();
    Log().runs.push_back(run);
    return true;
  }

private:
  twTaskDataReverseOrientation defaults_;
};

}  // namespace

// A fresh task on every call, as a real module builds them.
TW_EXPORT twTaskMap* GetTaskMap()
{
  static twTaskMap map;
  map = {{kReverseOrientationTask, new ReverseOrientationStandIn}};
  return &map;
}

TW_EXPORT AnalyticTaskLog* TaskLog() { return &Log(); }
