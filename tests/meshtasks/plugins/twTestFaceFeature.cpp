// A test stand-in for the face feature selection task (0x2003): it answers
// mode 3 only, extending the face selection of every mesh to every face
// reached from a selected face across shared edges.  Every other mode
// answers false and selects nothing.  Its records are the shared sdk
// record, so a requester that finds it by dynamic_cast shows that the cast
// works across modules.  The records it makes count themselves, so that a
// test sees every reference given back.

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPluginMaps.h"
#include "twSurfaceMgr.h"
#include "twTaskAdaptor.h"
#include "twTaskDataMeshFaceFeatureSelect.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twVersion.h"

#include <set>
#include <vector>

namespace {

constexpr int kExtendToConnectedFaces = 3;

int g_liveRecords = 0;

class CountedFaceFeatureRecord final : public twTaskDataMeshFaceFeatureSelect {
public:
  CountedFaceFeatureRecord() { ++g_liveRecords; }
  CountedFaceFeatureRecord(const CountedFaceFeatureRecord&) = delete;
  CountedFaceFeatureRecord& operator=(const CountedFaceFeatureRecord&) = delete;
  ~CountedFaceFeatureRecord() override { --g_liveRecords; }
};

void ExtendToConnectedFaces(twTriSet& faces)
{
  if (faces.GetNumSelectedElements() == 0)
    return;
  const std::set<int> seeds = *faces.GetSelectedElements();
  std::set<int> reached(seeds);
  std::vector<int> open(seeds.begin(), seeds.end());
  while (!open.empty()) {
    const int face = open.back();
    open.pop_back();
    const int* neighbours = faces.IsElementUsed(face) ? faces.GetFaceNeighbours(face) : nullptr;
    for (int k = 0; neighbours && k < 3; ++k)
      if (neighbours[k] >= 0 && faces.IsElementUsed(neighbours[k]) && reached.insert(neighbours[k]).second)
        open.push_back(neighbours[k]);
  }
  faces.SelectElementSet(reached, false);
}

class twTestFaceFeatureTask : public twTaskAdaptor {
public:
  twTaskData* CreateTaskData() override
  {
    auto* record = new CountedFaceFeatureRecord;
    CopyTaskData(&defaults_, record);
    return record;
  }
  twTaskData* GetDefaultTaskData() override { return &defaults_; }
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override
  {
    auto* from = dynamic_cast<const twTaskDataMeshFaceFeatureSelect*>(source);
    auto* to = dynamic_cast<twTaskDataMeshFaceFeatureSelect*>(destination);
    if (from && to && from != to) {
      *to = *from;  // the header's copy leaves the reference count alone
      to->opCode = from->opCode;
    }
  }

  bool Execute(twTaskData* data) override
  {
    auto* record = dynamic_cast<twTaskDataMeshFaceFeatureSelect*>(data);
    if (!record || record->selectionMode != kExtendToConnectedFaces || !app_)
      return false;
    twDataBaseMgr* database = app_->GetDataBaseMgr();
    twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
    if (!meshes)
      return false;
    int index = -1;
    for (bool more = meshes->GetFirstObjectIndex(&index); more; more = meshes->GetNextObjectIndex(&index))
      if (twTriMesh* mesh = meshes->GetMesh(index))
        if (twTriSet* faces = mesh->GetTriSet())
          ExtendToConnectedFaces(*faces);
    return true;
  }

private:
  twTaskDataMeshFaceFeatureSelect defaults_;
};

}  // namespace

// Fresh tasks on every call, as a real module builds them.
TW_EXPORT twTaskMap* GetTaskMap()
{
  static twTaskMap map;
  map = {{twTaskDataMeshFaceFeatureSelect::kTaskId, new twTestFaceFeatureTask}};
  return &map;
}

// Records made by CreateTaskData and not yet deleted.
TW_EXPORT int twTestFaceFeatureLiveRecords() { return g_liveRecords; }
