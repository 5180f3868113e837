/*
 * Looks up the faces on the given edge and selects them, passing over slots still at -1.
 */
#include "theSelectFaceOnEdge.h"

#include "twTriMesh.h"
#include "twTriSet.h"

void theSelectFaceOnEdge::Apply(int first, int second, float)
{
  int faces[2] = {-1, -1};
  mesh->FindEdgeFaces(first, second, faces);
  for (const int f : faces)
    if (f >= 0)
      faceSet->SelectElement(f, true);
}
