/*
 * Appends matching mesh indices; a second walk adds to the same list.
 */
#include "theTestHoleOnMeshFunc.h"

#include "twTriSet.h"

void theTestHoleOnMeshFunc::Apply(int objectIndex)
{
  if (faceSet && faceSet->GetNumSelectedHoles() > 0)
    meshes_.push_back(objectIndex);
}
