/*
 * Sets each visited mesh's visibility to the opposite of hide.
 */
#include "theHideMeshFunc.h"

#include "twTriMesh.h"

void theHideMeshFunc::Apply(int /*objectIndex*/)
{
  if (mesh)
    mesh->SetVisible(!hide, notify);
}
