/*
 * Puts the first selected image into a texture slot of the first selected mesh, or clears that
 * slot on the selected meshes. Execute takes the selections from the two managers, and the
 * record's mode decides between assigning (0) and clearing (1). An assigned id goes to the mesh's
 * appearance and also to an extra point set that has the matching corner attribute. Finding
 * nothing to work on counts as success; false means the record has the wrong type.
 */
#include "twTaskSurfaceMap.h"

#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twAppearance.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCopy.h"
#include "twTaskDataSurfaceMap.h"
#include "twTriMesh.h"

#include <list>
#include <vector>

namespace twSurfaceMapDetail {

twTaskDataSurfaceMap g_surfaceMapDefaults;

constexpr int kMeshKind = 0x12000000;
constexpr int kCornerUVA = 352;
constexpr int kCornerUVB = 474;
constexpr int kSlots = 8;

}  // namespace twSurfaceMapDetail

twTaskData* twTaskSurfaceMap::CreateTaskData()
{
  auto* record = new twTaskDataSurfaceMap;
  CopyTaskData(&twSurfaceMapDetail::g_surfaceMapDefaults, record);
  return record;
}

twTaskData* twTaskSurfaceMap::GetDefaultTaskData() { return &twSurfaceMapDetail::g_surfaceMapDefaults; }

void twTaskSurfaceMap::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataSurfaceMap>(source, destination);
}

bool twTaskSurfaceMap::Execute(twTaskData* data)
{
  using namespace twSurfaceMapDetail;
  auto* record = dynamic_cast<twTaskDataSurfaceMap*>(data);
  if (!record)
    return false;
  twApp* app = GetApp();
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  tw2DImageMgr* images = Images();
  if (!meshes || !images)
    return true;
  std::list<int>* selected = meshes->GetSelectionList();
  // With no mesh selected, the objects of the mesh kind are selected and the list is fetched
  // again. This comes before the disabled and slot tests, so the selection can change even when no
  // texture does.
  if (!selected || selected->empty()) {
    meshes->SelectAllObjects(kMeshKind, true);
    selected = meshes->GetSelectionList();
  }
  if (!selected || selected->empty() || record->disabled != 0)
    return true;
  const int slot = record->textureSlot;
  // An appearance has eight slots; another number names none.
  if (slot < 0 || slot >= kSlots)
    return true;

  if (record->mode == 0) {
    if (record->opCode != 0)
      return true;
    std::list<int>* imageSelection = images->GetSelectionList();
    if (!imageSelection || imageSelection->empty())
      return true;
    const int imageId = imageSelection->front();
    if (imageId == -1 || !images->HasImage(imageId))
      return true;
    twTriMesh* mesh = meshes->GetMesh(selected->front());
    twAppearance* appearance = mesh ? mesh->GetAppearance() : nullptr;
    if (!appearance)
      return true;
    appearance->SetTextureId(slot, imageId);
    twPointSet* setA = mesh->GetExtraPointSetA();
    twPointSet* setB = mesh->GetExtraPointSetB();
    // Set A has priority: set B is considered when there is no set A at all, not when set A lacks
    // its attribute.
    if (setA && setA->HasAttribute(kCornerUVA))
      setA->SetLayerTextureId(kCornerUVA, imageId);
    else if (!setA && setB && setB->HasAttribute(kCornerUVB))
      setB->SetLayerTextureId(kCornerUVB, imageId);
  } else if (record->mode == 1) {
    // Walks a copy, so the loop does not depend on the manager's live list. This mode does not
    // look at opCode.
    const std::vector<int> ids(selected->begin(), selected->end());
    for (const int index : ids)
      if (twTriMesh* mesh = meshes->GetMesh(index))
        if (twAppearance* appearance = mesh->GetAppearance())
          appearance->SetTextureId(slot, -1);
  }
  return true;
}
