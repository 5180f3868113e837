#include "theDeleteFacesAndBuildTopology.h"

#include "twTriMesh.h"
#include "twTriSet.h"

void theDeleteFacesAndBuildTopology::Apply(int objectIndex)
{
  if (!mesh)
    return;
  twTriSet* faces = mesh->GetTriSet();
  const std::vector<int>& listed = (*faceLists)[objectIndex];
  for (int face : listed)
    faces->DeleteElement(face);
  mesh->ClearHoles();
  // Mode 1 keeps the vertices no face uses and recomputes the normals.
  mesh->BuildTopology(1, 90, 100);
  mesh->Compact(true);
}
