#include "theAddMeshXformFunc.h"

#include "twSurfaceMgr.h"
#include "twTriMesh.h"

void theAddMeshXformFunc::Apply(int objectIndex)
{
  twTriMesh* walked = mesh ? mesh : (manager ? manager->GetMesh(objectIndex) : nullptr);
  if (!walked)
    return;
  twXformf current;
  walked->GetTransform(current.m, key_);
  // Column vectors: the right-hand factor acts first.
  const twXformf composed = current * matrix_;
  walked->SetTransform(key_, composed.m);
}
