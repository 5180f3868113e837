/*
 * Copies the vertex colours aside or back, the direction being fixed at construction, so a backup
 * walk has to precede the restore walk.
 */
#include "theBackupOriginalColorFunc.h"

#include "twAttributeIds.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

namespace mesh_backup_original_color {

// The saved copy of the colours.
constexpr int kSavedColours = 34;

}  // namespace mesh_backup_original_color

void theBackupOriginalColorFunc::Apply(int objectIndex)
{
  constexpr int kColours = twVertexAttr::kColours;
  constexpr int kSaved = mesh_backup_original_color::kSavedColours;
  twTriMesh* walked = mesh ? mesh : (manager ? manager->GetMesh(objectIndex) : nullptr);
  twPointSet* vertices = walked ? walked->GetPointSetSlot(0) : nullptr;
  if (!vertices || !vertices->HasAttribute(kColours))
    return;
  if (backup_) {
    // The copy is made only when CreateAttribute reports success.
    if (vertices->CreateAttribute(kSaved))
      vertices->CopyAttribute(kColours, kSaved);
  } else if (vertices->HasAttribute(kSaved)) {
    // Attribute 34 is not deleted here, so the saved colours can be restored again.
    vertices->CopyAttribute(kSaved, kColours);
  }
}
