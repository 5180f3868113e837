/*
 * Clears the selected edges of the current mesh, if one is set.
 */
#include "theClearEdgeSelectionFunc.h"

#include "twTriMesh.h"

void theClearEdgeSelectionFunc::Apply(int)
{
  if (mesh)
    mesh->ClearSelectedEdges();
}
