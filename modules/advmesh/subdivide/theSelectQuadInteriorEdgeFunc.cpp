/*
 * Looks up whether the face belongs to a quad and, if so, hands the ends of its diagonal to the
 * mesh as a selected edge.
 */
#include "theSelectQuadInteriorEdgeFunc.h"

#include "twTriMesh.h"
#include "twTriSet.h"

void theSelectQuadInteriorEdgeFunc::Apply(int face)
{
  bool first = false;
  if (!faceSet->GetQuadInfo(face, &first))
    return;
  int diagonal[2];
  faceSet->GetQuadDiagonal(diagonal, face);
  mesh->AddSelectedEdge(diagonal[0], diagonal[1]);
}
