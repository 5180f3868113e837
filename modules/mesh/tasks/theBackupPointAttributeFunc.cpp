/*
 * Has the vertex set of the functor's mesh, or else of the manager's mesh, back up one attribute;
 * without a vertex set nothing happens.
 */
#include "theBackupPointAttributeFunc.h"

#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

void theBackupPointAttributeFunc::Apply(int objectIndex)
{
  twTriMesh* walked = mesh ? mesh : (manager ? manager->GetMesh(objectIndex) : nullptr);
  twPointSet* vertices = walked ? walked->GetPointSetSlot(0) : nullptr;
  if (!vertices)
    return;
  vertices->BackupAttribute(id_);
}
