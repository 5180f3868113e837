/*
 * Clears the face set's selection changes, passing over meshes without a face set.
 */
#include "theFastClearFaceRecentSelectionFunc.h"

#include "twTriMesh.h"
#include "twTriSet.h"

void theFastClearFaceRecentSelectionFunc::Apply(int /*objectIndex*/)
{
  if (twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr)
    faces->ClearSelectionChanges();
}
