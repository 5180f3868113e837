/*
 * Offsets vertices along the fixed direction from the current values of the base array.
 */
#include "theFixDirOffsetFunc.h"

void theFixDirOffsetFunc::Begin()
{
  Reset();
  const bool target = FetchTarget(false);
  const bool base = FetchBase(false);
  skip_ = skip_ || !target || !base;
}

bool theFixDirOffsetFunc::Apply(int vertex)
{
  // Taken as a copy, since target and base may name the same attribute.
  const twVec3f base = base_[vertex];
  Place(vertex, base, offset_, fixed_);
  return true;
}
