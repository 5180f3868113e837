/*
 * Hands a hole to the mesh's centre-vertex fill once CanCloseSoundly accepts it; an unknown hole
 * returns without counting as refused.
 */
#include "twFillHoleByCapFan.h"

#include "twFillHoleByEarClippingFunc.h"
#include "twHole.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

void twFillHoleByCapFan::Apply(int hole)
{
  const twHole* record = faceSet && mesh && vertexSet ? faceSet->GetHole(hole) : nullptr;
  if (!record)
    return;
  if (!twFillHoleByEarClippingFunc::CanCloseSoundly(*record, *vertexSet)) {
    ++refused_;
    return;
  }
  mesh->FillHoleWithCentreVertex(hole);
}
