/*
 * Flags those of a face's three corners that are in use; a corner shared between faces is simply
 * set again.
 */
#include "theTagFaceVertexTempBitsFunc.h"

#include "twPointSet.h"
#include "twTriSet.h"

void theTagFaceVertexTempBitsFunc::Apply(int face)
{
  if (!vertexSet || !faceSet)
    return;
  const int* t = faceSet->GetFaceVertices(face);
  for (int k = 0; k < 3; ++k)
    if (vertexSet->IsElementUsed(t[k]))
      vertexSet->SetUserFlagBit(t[k], bit_);
}
