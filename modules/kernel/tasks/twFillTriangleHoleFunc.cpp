/*
 * Fills a hole with one face after two gates: other side counts are skipped uncounted, while a
 * failed CanCloseSoundly raises refused_.
 */
#include "twFillTriangleHoleFunc.h"

#include "twFillHoleByEarClippingFunc.h"
#include "twHole.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

void twFillTriangleHoleFunc::Apply(int hole)
{
  const twHole* record = faceSet && mesh && vertexSet ? faceSet->GetHole(hole) : nullptr;
  if (!record || record->vertices.size() != 3)
    return;
  if (!twFillHoleByEarClippingFunc::CanCloseSoundly(*record, *vertexSet)) {
    ++refused_;
    return;
  }
  mesh->FillHole(hole, false);
}
