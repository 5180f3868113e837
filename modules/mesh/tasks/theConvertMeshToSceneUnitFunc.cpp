/*
 * Scales a mesh's placement and vertices together. A change that alters nothing returns early and
 * leaves the unit code as it was.
 */
#include "theConvertMeshToSceneUnitFunc.h"

#include "twPointSet.h"
#include "twTriMesh.h"

void theConvertMeshToSceneUnitFunc::Apply(int)
{
  twPointSet* vertices = vertexSet ? vertexSet : (mesh ? mesh->GetPointSetSlot(0) : nullptr);
  if (!mesh || !vertices || !change_.Changes())
    return;
  change_.ScaleObject(*mesh, *vertices);
  // The box was measured from the old positions.
  mesh->ResetBoundingBox();
  if (mesh->GetUserValue() != 0)
    mesh->SetUserValue(unit_);
}
