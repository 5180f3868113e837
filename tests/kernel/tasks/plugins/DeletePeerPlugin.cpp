// Stand-ins for the two peers of the mesh deletion's region replacement,
// which no module of the system offers: the face feature selection
// (0x2003) and the smoothing (0x200C).  Each run is logged with its
// record's fields and the scene as the run found it; the island search
// selects a scripted number of faces so that the deletion after it shows.
// Records are subclasses of the shared sdk records: the deletion task finds
// them by dynamic_cast across modules.

#include "DeletePeerLog.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPluginMaps.h"
#include "twSurfaceMgr.h"
#include "twTaskAdaptor.h"
#include "twTaskDataMeshFaceFeatureSelect.h"
#include "twTaskDataSmoothMesh.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twVersion.h"

#include <stdexcept>

namespace {

constexpr int kStrengthFlag = 0x44000;
constexpr int kIslandSearch = 46;
constexpr int kClearSelection = 1;

DeletePeerLog& Log()
{
  static DeletePeerLog log;
  return log;
}

template <class Record>
class PeerTask : public twTaskAdaptor {
public:
  twTaskData* CreateTaskData() override { return new Record; }
  twTaskData* GetDefaultTaskData() override { return &defaults_; }
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override
  {
    auto* from = dynamic_cast<const Record*>(source);
    auto* to = dynamic_cast<Record*>(destination);
    if (from && to) {
      *to = *from;
      to->opCode = from->opCode;
    }
  }

  bool Execute(twTaskData* data) override
  {
    auto* record = dynamic_cast<Record*>(data);
    if (!record || !app_)
      return false;
    DeletePeerRequest request;
    request.taskId = task_id_;
    request.opCode = record->opCode;
    request.strength = app_->GetFloatFlag(kStrengthFlag);
    twSurfaceMgr* meshes = app_->GetDataBaseMgr()->GetSurfaceMgr();
    twTriMesh* mesh = meshes->GetMesh(Log().watchedMesh);
    twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
    if (faces) {
      request.liveFaces = faces->GetNumLiveElements();
      request.selectedFaces = faces->GetNumSelectedElements();
    }
    request.selectedHoles = meshes->CountSelectedHoles();
    Look(*record, request);
    Log().requests.push_back(request);
    if (Log().throwingTask == task_id_)
      throw std::runtime_error("scripted failure");
    Act(*record, faces);
    return true;
  }

private:
  static void Look(twTaskDataMeshFaceFeatureSelect& record, DeletePeerRequest& request)
  {
    request.mode = record.selectionMode;
    request.threshold = record.threshold;
  }
  static void Look(twTaskDataSmoothMesh& record, DeletePeerRequest& request)
  {
    request.mode = record.positionMethod;
    request.smoothedQuantity = record.smoothedQuantity;
    request.iterations = record.iterationCount;
    request.weighted = record.weighted;
  }

  static void Act(twTaskDataSmoothMesh&, twTriSet*) {}
  static void Act(twTaskDataMeshFaceFeatureSelect& record, twTriSet* faces)
  {
    if (!faces)
      return;
    if (record.selectionMode == kClearSelection) {
      faces->ClearElementSelection();
      return;
    }
    if (record.selectionMode != kIslandSearch)
      return;
    int left = Log().islandFaces;
    for (int f = 0; f < faces->GetNumElements() && left > 0; ++f)
      if (faces->IsElementUsed(f)) {
        faces->SelectElement(f, false);
        --left;
      }
  }

  Record defaults_;
};

}  // namespace

TW_EXPORT twTaskMap* GetTaskMap()
{
  static twTaskMap map;
  map = {{twTaskDataMeshFaceFeatureSelect::kTaskId, new PeerTask<twTaskDataMeshFaceFeatureSelect>},
         {twTaskDataSmoothMesh::kTaskId, new PeerTask<twTaskDataSmoothMesh>}};
  return &map;
}

TW_EXPORT DeletePeerLog* GetDeletePeerLog() { return &Log(); }
