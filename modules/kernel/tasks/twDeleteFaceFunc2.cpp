#include "twDeleteFaceFunc2.h"

#include "twTriMesh.h"
#include "twTriSet.h"

void twDeleteFaceFunc2::Apply(int objectIndex)
{
  if (!mesh || !faceSet)
    return;
  const auto it = faces_.find(objectIndex);
  if (it != faces_.end() && !it->second.empty())
    mesh->DeleteFaces(it->second, nullptr, nullptr, false);
  faceSet->ClearElementSelection();
  faceSet->ClearSelectionChanges();
  // A crop usually leaves far less than it found: the spare capacity goes
  // too.
  mesh->Compact(shrink_);
}
