/*
 * Walks the manager's object indices, copies the selected face numbers of meshes other than the
 * given one and clears those selections; the destructor looks each mesh up again by index and
 * reselects what it can. The manager is held by reference, so it must outlive the object.
 */
#include "twFaceSelectionsAside.h"

#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <cstdint>
#include <set>

twFaceSelectionsAside::twFaceSelectionsAside(twSurfaceMgr& meshes, int mesh) : meshes_(meshes)
{
  constexpr uint32_t kTriangleMeshes = 0x12000000;
  int index = -1;
  for (bool more = meshes.GetFirstObjectIndex(&index); more; more = meshes.GetNextObjectIndex(&index)) {
    twTriMesh* other = index == mesh ? nullptr : meshes.FindMesh(index);
    twTriSet* faces = other ? other->GetTriSet() : nullptr;
    if (!faces || faces->GetNumSelectedElements() == 0)
      continue;
    twPointSet* vertices = other->GetPointSetSlot(0);
    // Compacting has to come before the copy below, so that the numbers saved are those after
    // renumbering.
    if (other->GetTypeCode() == kTriangleMeshes &&
        (faces->HasDeletedElements(0) || (vertices && vertices->HasDeletedElements(0))))
      other->Compact(false);
    const twElementSet& selected = *faces->GetSelectedElements();
    aside_.push_back({index, std::vector<int>(selected.begin(), selected.end())});
    faces->ClearElementSelection();
  }
}

twFaceSelectionsAside::~twFaceSelectionsAside()
{
  for (const Aside& a : aside_) {
    twTriMesh* mesh = meshes_.FindMesh(a.mesh);
    twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
    if (!faces)
      continue;
    // Faces out of range or no longer in use are dropped from the list.
    std::vector<int> kept;
    for (const int f : a.faces)
      if (f < faces->GetNumElements() && faces->IsElementUsed(f))
        kept.push_back(f);
    faces->SelectElementList(kept, false);
  }
}
