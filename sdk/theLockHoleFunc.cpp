/*
 * Locks or unlocks each vertex of one hole through locks_, depending on the current pass; a
 * missing hole record is skipped.
 */
#include "theLockHoleFunc.h"

#include "twHole.h"
#include "twTriSet.h"

void theLockHoleFunc::Apply(int hole)
{
  const twHole* record = faceSet ? faceSet->GetHole(hole) : nullptr;
  if (!record || !vertexSet)
    return;
  for (const int v : record->vertices) {
    if (lock_)
      locks_.Lock(vertexSet, v);
    else
      locks_.Unlock(vertexSet, v);
  }
}
