/*
 * Rebuilds the current mesh's topology with fixed arguments; a null mesh is skipped.
 */
#include "theRebuildMeshTopologyFunc.h"

#include "twTriMesh.h"

void theRebuildMeshTopologyFunc::Apply(int)
{
  if (mesh)
    mesh->BuildTopology(-1, 0, 100);
}
