/*
 * Fetches live positions and both backups after Reset has cleared the old arrays, then offsets
 * each vertex afresh from its base.
 */
#include "theOffsetFromBackupFunc.h"

void theOffsetFromBackupFunc::Begin()
{
  Reset();
  const bool target = FetchTarget(false);
  const bool base = FetchBase(true);
  const bool direction = FetchDirection(true);
  skip_ = skip_ || !target || !base || !direction;
}

bool theOffsetFromBackupFunc::Apply(int vertex)
{
  const twVec3f base = BaseAt(vertex);
  Place(vertex, base, offset_, DirectionAt(vertex));
  return true;
}
