/*
 * Walks a cloud's partner ids and clears link and error history at both ends, passing over the far
 * end of partners the manager no longer returns.
 */
#include "theUnregisterPointCloudFunc.h"

#include "twPointMgr.h"
#include "twPointSet.h"

void theUnregisterPointCloudFunc::Apply(int objectIndex, int, int)
{
  if (!pointSet)
    return;
  const std::set<int> partners = *pointSet->GetIds();
  pointSet->ClearIndices();
  for (const int p : partners) {
    pointSet->RemoveId(p);
    twPointSet* other = manager ? manager->GetPointSet(p) : nullptr;
    if (!other)
      continue;
    other->ClearIndices();
    other->RemoveId(objectIndex);
  }
  pointSet->ClearIds();
}
