/*
 * Applies the keyed transform to the functor's own mesh, or else to the manager's mesh of that
 * index.
 */
#include "theApplyMeshXformFunc.h"

#include "twSurfaceMgr.h"
#include "twTriMesh.h"

void theApplyMeshXformFunc::Apply(int objectIndex)
{
  twTriMesh* walked = mesh ? mesh : (manager ? manager->GetMesh(objectIndex) : nullptr);
  if (walked)
    walked->ApplyTransform(key_, true);
}
