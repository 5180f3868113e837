#include "twDeleteFaceFunc.h"

#include "twTriMesh.h"
#include "twTriSet.h"

#include <set>

void twDeleteFaceFunc::Apply(int)
{
  if (!mesh || !faceSet)
    return;
  // A copy: the deletion edits the selection it comes from.
  const twElementSet faces = *faceSet->GetSelectedElements();
  if (!faces.empty())
    mesh->DeleteFaces(faces.ToStdSet(), nullptr, nullptr, false);
  faceSet->ClearElementSelection();
  faceSet->ClearSelectionChanges();
  if (compact_)
    mesh->Compact(false);
}
