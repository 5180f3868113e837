/*
 * Stores the matrix under the key first, because ApplyTransform is given only the key.
 */
#include "theMeshRotateFunc.h"

#include "twSurfaceMgr.h"
#include "twTriMesh.h"

void theMeshRotateFunc::Apply(int objectIndex)
{
  twTriMesh* walked = mesh ? mesh : (manager ? manager->GetMesh(objectIndex) : nullptr);
  if (!walked)
    return;
  walked->SetTransform(key_, matrix_.m);
  walked->ApplyTransform(key_, true);
}
