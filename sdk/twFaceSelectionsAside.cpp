#include "twFaceSelectionsAside.h"

#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <set>

twFaceSelectionsAside::twFaceSelectionsAside(twSurfaceMgr& meshes, int mesh) : meshes_(meshes)
{
  int index = -1;
  for (bool more = meshes.GetFirstObjectIndex(&index); more; more = meshes.GetNextObjectIndex(&index)) {
    twTriMesh* other = meshes.FindMesh(index);
    twTriSet* faces = other ? other->GetTriSet() : nullptr;
    if (!faces || faces->GetNumSelectedElements() == 0)
      continue;
    if (index != mesh) {
      twPointSet* vertices = other->GetPointSetSlot(0);
      if (other->GetFlag0() && other->IsVisible() &&
          (faces->HasDeletedElements(0) || (vertices && vertices->HasDeletedElements(0))))
        other->Compact(false);
      const std::set<int>& selected = *faces->GetSelectedElements();
      aside_.push_back({index, std::vector<int>(selected.begin(), selected.end())});
    }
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
    std::vector<int> kept;
    for (const int f : a.faces)
      if (f < faces->GetNumElements() && faces->IsElementUsed(f))
        kept.push_back(f);
    faces->SelectElementList(kept, false);
  }
}
