/*
 * Updates normals on the mesh already set, or else on the one the manager returns for the index.
 */
#include "theComputeMeshNormalFunc.h"

#include "twSurfaceMgr.h"
#include "twTriMesh.h"

void theComputeMeshNormalFunc::Apply(int objectIndex)
{
  twTriMesh* walked = mesh ? mesh : (manager ? manager->GetMesh(objectIndex) : nullptr);
  if (walked)
    walked->UpdateNormals(true, true, true);
}
