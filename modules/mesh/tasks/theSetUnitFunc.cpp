/*
 * Finds the mesh, the functor's own first and the manager's second, and stores the code on it.
 */
#include "theSetUnitFunc.h"

#include "twSurfaceMgr.h"
#include "twTriMesh.h"

void theSetUnitFunc::Apply(int objectIndex)
{
  twTriMesh* walked = mesh ? mesh : (manager ? manager->GetMesh(objectIndex) : nullptr);
  if (walked)
    walked->SetUserValue(unit_);
}
