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
  // Column vectors: the right-hand factor acts first.  Put first, the
  // change would act in the frame the mesh had before its transform, and
  // the steps of a turn about changing axes (or a second grab after a
  // first) would compose in the wrong order.
  const twXformf composed = matrix_ * current;
  walked->SetTransform(key_, composed.m);
}
