/*
 * Clears the record of recent selection changes in each visited mesh's face set.
 */
#include "theResetRecentSelectionFunc.h"

#include "twTriMesh.h"
#include "twTriSet.h"

void theResetRecentSelectionFunc::Apply(int /*objectIndex*/)
{
  if (twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr)
    faces->ClearSelectionChanges();
}
