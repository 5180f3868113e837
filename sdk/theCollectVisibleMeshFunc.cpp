/*
 * Appends the index only when a mesh is set and visible.
 */
#include "theCollectVisibleMeshFunc.h"

#include "twTriMesh.h"

void theCollectVisibleMeshFunc::Apply(int objectIndex)
{
  if (mesh && mesh->IsVisible())
    out_.push_back(objectIndex);
}
