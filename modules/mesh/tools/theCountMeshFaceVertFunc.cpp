#include "theCountMeshFaceVertFunc.h"

#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

void theCountMeshFaceVertFunc::Apply(int /*objectIndex*/)
{
  ++meshes;
  if (!mesh)
    return;
  // Deleted slots stay in the sets until the mesh is compacted: only live
  // elements are what the user sees.
  if (twTriSet* faceSet = mesh->GetTriSet())
    faces += faceSet->GetNumLiveElements();
  if (twPointSet* vertexSet = mesh->GetPointSetSlot(0))
    vertices += vertexSet->GetNumLiveElements();
}
