// A stand-in for the smoothing (0x200C) beside the real face feature
// selection, for the region replacement of the mesh deletion: the real
// smoothing leaves no trace of the passes, methods and strengths it was
// asked for, and never fails on cue.  Each run is logged with its record's
// fields and the scene as the run found it, and moves nothing.  Records
// are the shared sdk record: the deletion task finds them by dynamic_cast
// across modules.

#include "DeletePeerLog.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPluginMaps.h"
#include "twSurfaceMgr.h"
#include "twTaskAdaptor.h"
#include "twTaskDataSmoothMesh.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twVersion.h"

#include <stdexcept>

namespace {

constexpr int kStrengthFlag = 0x44000;

DeletePeerLog& Log()
{
  static DeletePeerLog log;
  return log;
}

class SmoothStandIn : public twTaskAdaptor {
public:
  twTaskData* CreateTaskData() override { return new twTaskDataSmoothMesh; }
  twTaskData* GetDefaultTaskData() override { return &defaults_; }
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override
  {
    auto* from = dynamic_cast<const twTaskDataSmoothMesh*>(source);
    auto* to = dynamic_cast<twTaskDataSmoothMesh*>(destination);
    if (from && to) {
      *to = *from;
      to->opCode = from->opCode;
    }
  }

  bool Execute(twTaskData* data) override
  {
    auto* record = dynamic_cast<twTaskDataSmoothMesh*>(data);
    if (!record || !app_)
      return false;
    DeletePeerRequest request;
    request.taskId = task_id_;
    request.opCode = record->opCode;
    request.positionMethod = record->positionMethod;
    request.smoothedQuantity = record->smoothedQuantity;
    request.iterations = record->iterationCount;
    request.weighted = record->weighted;
    request.strength = app_->GetFloatFlag(kStrengthFlag);
    twSurfaceMgr* meshes = app_->GetDataBaseMgr()->GetSurfaceMgr();
    twTriMesh* mesh = meshes->GetMesh(Log().watchedMesh);
    if (twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr) {
      request.liveFaces = faces->GetNumLiveElements();
      request.selectedFaces = faces->GetNumSelectedElements();
    }
    request.selectedHoles = meshes->CountSelectedHoles();
    Log().requests.push_back(request);
    if (Log().throwingTask == task_id_)
      throw std::runtime_error("scripted failure");
    return true;
  }

private:
  twTaskDataSmoothMesh defaults_;
};

}  // namespace

TW_EXPORT twTaskMap* GetTaskMap()
{
  static twTaskMap map;
  map = {{twTaskDataSmoothMesh::kTaskId, new SmoothStandIn}};
  return &map;
}

TW_EXPORT DeletePeerLog* GetDeletePeerLog() { return &Log(); }
