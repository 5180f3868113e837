/*
 * Compacts the current mesh, handing on shrink; without a mesh nothing happens.
 */
#include "thePackMeshFunc.h"

#include "twTriMesh.h"

void thePackMeshFunc::Apply(int /*objectIndex*/)
{
  if (mesh)
    mesh->Compact(shrink);
}
