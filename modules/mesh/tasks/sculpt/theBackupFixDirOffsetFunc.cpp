/*
 * Offsets from the backed-up start rather than the current position, so a repeated walk does not
 * add up.
 */
#include "theBackupFixDirOffsetFunc.h"

void theBackupFixDirOffsetFunc::Begin()
{
  Reset();
  const bool target = FetchTarget(false);
  const bool base = FetchBase(true);
  skip_ = skip_ || !target || !base;
}

bool theBackupFixDirOffsetFunc::Apply(int vertex)
{
  const twVec3f base = BaseAt(vertex);
  Place(vertex, base, offset_, fixed_);
  return true;
}
