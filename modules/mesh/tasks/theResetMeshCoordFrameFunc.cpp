/*
 * Resets the preset mesh, or failing that the manager's mesh at the index.
 */
#include "theResetMeshCoordFrameFunc.h"

#include "twSurfaceMgr.h"
#include "twTriMesh.h"

void theResetMeshCoordFrameFunc::Apply(int objectIndex)
{
  twTriMesh* walked = mesh ? mesh : (manager ? manager->GetMesh(objectIndex) : nullptr);
  if (walked)
    walked->ResetMatrices();
}
