/*
 * Removes one kind of texture coordinates together with what refers to it. A corner set is
 * detached from the mesh, then deleted from the point manager, then the face attribute that
 * indexed it is dropped. The vertex layers are plain attributes of point set slot 0 and are
 * deleted in place.
 */
#include "theDeleteTextureCoordinateFunc.h"

#include "twApp.h"
#include "twAppearance.h"
#include "twDataBaseMgr.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

namespace theDeleteTextureCoordinateDetail {

// The point set's index in the point manager, -1 when it is not there.
int IndexOf(twPointMgr* points, twPointSet* set)
{
  // The index counts only when the manager holds this very set under it; otherwise a different set
  // could be deleted.
  const int index = set->GetIndex();
  return points->GetPointSet(index) == set ? index : -1;
}

}  // namespace theDeleteTextureCoordinateDetail

void theDeleteTextureCoordinateFunc::Apply(int /*objectIndex*/)
{
  if (!mesh || (which != 2 && which != 3 && which != 5))
    return;
  twTriSet* faces = mesh->GetTriSet();
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  twPointMgr* points = database ? database->GetPointMgr() : nullptr;
  if (which == 2 || which == 3) {
    twPointSet* set = which == 2 ? mesh->GetExtraPointSetA() : mesh->GetExtraPointSetB();
    if (set) {
      // Looked up while the mesh still holds the set; the deletion waits until the mesh no longer
      // refers to it.
      const int index = points ? theDeleteTextureCoordinateDetail::IndexOf(points, set) : -1;
      if (which == 2)
        mesh->SetExtraPointSetA(-1);
      else
        mesh->SetExtraPointSetB(-1);
      if (index >= 0)
        points->DeleteObject(index, false);
      if (faces)
        faces->DeleteAttribute(which == 2 ? 40 : 41);
    }
  } else if (twPointSet* vertices = mesh->GetPointSetSlot(0)) {
    for (int id = 474; id <= 534; ++id)
      if (vertices->HasAttribute(id))
        vertices->DeleteAttribute(id);
  }
  // Reached even when there was nothing to delete, provided the kind was accepted.
  if (twAppearance* look = mesh->GetAppearance())
    look->SetTextureId(0, -1);
}
