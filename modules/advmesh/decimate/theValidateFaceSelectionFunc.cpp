/*
 * Has the face set validate its own selection, if the mesh has one.
 */
#include "theValidateFaceSelectionFunc.h"

#include "twTriMesh.h"
#include "twTriSet.h"

void theValidateFaceSelectionFunc::Apply(int /*objectIndex*/)
{
  if (twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr)
    faces->ValidateElementSelection();
}
