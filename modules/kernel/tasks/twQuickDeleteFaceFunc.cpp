#include "twQuickDeleteFaceFunc.h"

#include "theSetPreMeshTopoChangeFunc.h"
#include "twDeleteFaceFunc.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <set>
#include <vector>

bool twQuickDeleteFaceFunc::TouchesFacesThatStay() const
{
  const int vertexCount = vertexSet->GetNumElements();
  std::vector<char> used(static_cast<size_t>(vertexCount > 0 ? vertexCount : 0), 0);
  const auto inRange = [&](int v) { return v >= 0 && v < vertexCount; };
  const twElementSet& selected = *faceSet->GetSelectedElements();
  for (const int f : selected) {
    if (!faceSet->IsElementUsed(f))
      continue;
    const int* t = faceSet->GetFaceVertices(f);
    for (int k = 0; k < 3; ++k)
      if (inRange(t[k]))
        used[t[k]] = 1;
  }
  // One pass over the faces: the fans of a mesh given to quick delete may
  // not be trusted to list every face of a vertex.
  const int faceCount = faceSet->GetNumElements();
  for (int f = 0; f < faceCount; ++f) {
    if (!faceSet->IsElementUsed(f) || faceSet->IsElementSelected(f))
      continue;
    const int* t = faceSet->GetFaceVertices(f);
    for (int k = 0; k < 3; ++k)
      if (inRange(t[k]) && used[t[k]])
        return true;
  }
  return false;
}

void twQuickDeleteFaceFunc::Apply(int objectIndex)
{
  if (!mesh || !vertexSet || !faceSet)
    return;
  if (faceSet->GetNumSelectedElements() > 0 && TouchesFacesThatStay()) {
    // What stands on the mesh lets go first, as before any repairing
    // deletion.
    theSetPreMeshTopoChangeFunc prepare;
    static_cast<twMeshFunctorFields&>(prepare) = *this;
    prepare.Apply(objectIndex);
    twDeleteFaceFunc repairing(true);
    static_cast<twMeshFunctorFields&>(repairing) = *this;
    repairing.Apply(objectIndex);
    return;
  }
  // A copy: deleting a face takes it off the selection.
  const twElementSet selected = *faceSet->GetSelectedElements();
  std::set<int> holes;
  for (const int f : selected) {
    if (!faceSet->IsElementUsed(f))
      continue;
    const int* n = faceSet->GetFaceNeighbours(f);
    for (int k = 0; k < 3; ++k)
      if (n[k] < 0 && n[k] != -1)  // -1: no neighbour, not a hole
        holes.insert(n[k]);
    const int* t = faceSet->GetFaceVertices(f);
    for (int k = 0; k < 3; ++k)
      if (vertexSet->IsElementUsed(t[k]))
        vertexSet->DeleteElement(t[k]);
    faceSet->DeleteElement(f);
  }
  for (const int hole : holes) {
    // The selected-hole set must not keep an id whose record is gone.
    faceSet->DeselectHole(hole);
    faceSet->EraseHole(hole);
  }
  faceSet->ClearElementSelection();
  faceSet->ClearSelectionChanges();
  mesh->Compact(false);
}
