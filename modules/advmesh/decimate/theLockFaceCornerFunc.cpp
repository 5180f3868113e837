/*
 * Sets one lock state on a face's corners; vertices shared between faces take the state written
 * last.
 */
#include "theLockFaceCornerFunc.h"

#include "twPointSet.h"
#include "twTriSet.h"

void theLockFaceCornerFunc::Apply(int face)
{
  if (!faceSet || !vertexSet)
    return;
  const int* corners = faceSet->GetFaceVertices(face);
  for (int k = 0; k < 3; ++k)
    vertexSet->SetElementLocked(corners[k], lock_);
}
