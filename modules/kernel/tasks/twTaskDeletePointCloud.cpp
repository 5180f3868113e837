// Point-cloud deletion.  A deleted cloud takes its alignment links with it:
// each partner forgets the cloud and both lose their ordered index lists,
// which only make sense for the group as it was.  The textures of layer 0
// are marked stale afterwards, as they were baked with the clouds in view.

#include "twTaskDeletePointCloud.h"

#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twTaskDataPointCloudDeleteImpl.h"
#include "twTypeCodes.h"

#include <list>
#include <set>

using twTypeCode::kPointSets;

namespace {

constexpr int kTextureLayer = 0;

// Built when the module is loaded; commands edit it in place.
twTaskDataPointCloudDeleteImpl g_pointCloudDeleteDefaults;

class DeleteRun {
public:
  explicit DeleteRun(twApp& app) : app_(app)
  {
    if (twDataBaseMgr* database = app.GetDataBaseMgr()) {
      points_ = database->GetPointMgr();
      images_ = database->Get2DImageMgr();
    }
  }

  bool Run(const twTaskDataPointCloudDelete& record)
  {
    if (record.opCode < 0 || record.opCode > 2)
      return false;
    if (!points_)
      return false;
    switch (record.opCode) {
      case 0: DeleteSelectedClouds(); break;
      case 1: DeleteCloud(record.objectIndex); break;
      default: DeleteSelectedPoints(); break;
    }
    return true;
  }

private:
  bool KeepInTrash() { return !app_.GetBooleanFlag(twTaskDeletePointCloud::kDestroyFlag); }

  void InvalidateTextures()
  {
    if (images_)
      images_->InvalidateMeshTextures(kTextureLayer);
  }

  void Unlink(int index)
  {
    twPointSet* cloud = points_->GetPointSet(index);
    if (!cloud)
      return;
    const std::set<int>* ids = cloud->GetIds();
    const std::set<int> partners = ids ? *ids : std::set<int>();
    cloud->ClearIndices();
    for (const int partner : partners) {
      cloud->RemoveId(partner);
      if (twPointSet* other = points_->GetPointSet(partner)) {
        other->ClearIndices();
        other->RemoveId(index);
      }
    }
  }

  void DeleteSelectedClouds()
  {
    // A copy: every deletion takes its cloud off the list being walked.
    const std::list<int> selected = *points_->GetSelectionList();
    const bool keep = KeepInTrash();
    for (const int index : selected) {
      Unlink(index);
      points_->DeleteObject(index, keep);
    }
    InvalidateTextures();
  }

  void DeleteCloud(int index)
  {
    points_->DeleteObject(index, KeepInTrash());
    InvalidateTextures();
  }

  void DeleteSelectedPoints()
  {
    int index = 0;
    for (bool more = points_->GetFirstObjectIndex(&index); more; more = points_->GetNextObjectIndex(&index)) {
      twPointSet* cloud = points_->GetPointSet(index);
      if (!cloud || cloud->GetTypeCode() != kPointSets)
        continue;
      // A copy: each deletion may edit the selection it comes from.
      const twElementSet selected = *cloud->GetSelectedElements();
      for (const int i : selected)
        cloud->DeleteElement(i);
      cloud->ClearElementSelection();
      cloud->ClearSelectionChanges();
      cloud->CompactElements();
      cloud->FreeIndexMap();
      cloud->ResetBoundingBox();
      cloud->MarkChanged();
    }
  }

  twApp& app_;
  twPointMgr* points_ = nullptr;
  tw2DImageMgr* images_ = nullptr;
};

}  // namespace

twTaskData* twTaskDeletePointCloud::CreateTaskData() { return new twTaskDataPointCloudDeleteImpl; }

twTaskData* twTaskDeletePointCloud::GetDefaultTaskData() { return &g_pointCloudDeleteDefaults; }

void twTaskDeletePointCloud::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  const auto* from = dynamic_cast<const twTaskDataPointCloudDelete*>(source);
  auto* to = dynamic_cast<twTaskDataPointCloudDelete*>(destination);
  if (!from || !to || from == to)
    return;
  // The header assignment leaves the reference count and the operation code.
  static_cast<twTaskData&>(*to) = *from;
  to->opCode = from->opCode;
  to->objectIndex = from->objectIndex;
}

bool twTaskDeletePointCloud::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataPointCloudDelete*>(data);
  if (!record || !GetApp())
    return false;
  try {
    return DeleteRun(*GetApp()).Run(*record);
  } catch (...) {
    return false;
  }
}
