/*
 * Runs as two passes over hole ids: the lock pass records, per vertex set, the vertices it locked,
 * and the unlock pass uses up that record.
 */
#include "theLockHoleFunc.h"

#include "twHole.h"
#include "twPointSet.h"
#include "twTriSet.h"

void theLockHoleFunc::Apply(int hole)
{
  const twHole* record = faceSet ? faceSet->GetHole(hole) : nullptr;
  if (!record || !vertexSet)
    return;
  const int count = vertexSet->GetNumElements();
  if (lock_) {
    std::set<int>& mine = lockedHere_[vertexSet];
    for (const int v : record->vertices) {
      if (v < 0 || v >= count || vertexSet->TestElementFlagBit(v, kLockedBit))
        continue;
      vertexSet->SetElementFlagBit(v, kLockedBit);
      mine.insert(v);
    }
    return;
  }
  const auto mine = lockedHere_.find(vertexSet);
  if (mine == lockedHere_.end())
    return;
  // Erasing succeeds once per recorded vertex, so a vertex on two rims is unlocked once.
  for (const int v : record->vertices)
    if (mine->second.erase(v) != 0)
      vertexSet->ClearElementFlagBit(v, kLockedBit);
}
