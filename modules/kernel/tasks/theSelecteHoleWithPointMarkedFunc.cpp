/*
 * Searches a hole's rim for a used vertex with the flag bit and selects the hole at the first
 * match.
 */
#include "theSelecteHoleWithPointMarkedFunc.h"

#include "twHole.h"
#include "twPointSet.h"
#include "twTriSet.h"

void theSelecteHoleWithPointMarkedFunc::Apply(int hole)
{
  if (!vertexSet || !faceSet)
    return;
  const twHole* record = faceSet->GetHole(hole);
  if (!record)
    return;
  for (const int v : record->vertices)
    if (vertexSet->IsElementUsed(v) && vertexSet->TestUserFlagBit(v, bit_)) {
      faceSet->SelectHole(hole);
      return;
    }
}
