/*
 * Clears selection and recorded changes together, on the face set given or else the mesh's own.
 */
#include "theFastClearFaceSelectionFunc.h"

#include "twTriMesh.h"
#include "twTriSet.h"

void theFastClearFaceSelectionFunc::Apply(int /*objectIndex*/)
{
  twTriSet* faces = faceSet ? faceSet : (mesh ? mesh->GetTriSet() : nullptr);
  if (!faces)
    return;
  faces->ClearElementSelection();
  faces->ClearSelectionChanges();
}
