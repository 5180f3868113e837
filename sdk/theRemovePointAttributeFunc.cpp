/*
 * Deletes attribute id_ from point set slot 0 of the mesh already set, or else of the manager's
 * mesh at that index.
 */
#include "theRemovePointAttributeFunc.h"

#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

void theRemovePointAttributeFunc::Apply(int objectIndex)
{
  twTriMesh* walked = mesh ? mesh : (manager ? manager->GetMesh(objectIndex) : nullptr);
  twPointSet* vertices = walked ? walked->GetPointSetSlot(0) : nullptr;
  if (!vertices)
    return;
  vertices->DeleteAttribute(id_);
}
