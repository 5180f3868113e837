/*
 * Reads a vector, transforms it and writes it back under the same key; the manager is asked for a
 * mesh only when the walk supplies none.
 */
#include "theMeshRotatePivotFunc.h"

#include "twSurfaceMgr.h"
#include "twTriMesh.h"

void theMeshRotatePivotFunc::MoveCentre(twComplexObject& object, int key, const twMat4f& matrix)
{
  twVec3f centre;
  object.GetVector(centre, key);
  object.SetVector(key, TransformPointGuarded(matrix, centre));
}

void theMeshRotatePivotFunc::Apply(int objectIndex)
{
  twTriMesh* walked = mesh ? mesh : (manager ? manager->GetMesh(objectIndex) : nullptr);
  if (walked)
    MoveCentre(*walked, key_, matrix_);
}
