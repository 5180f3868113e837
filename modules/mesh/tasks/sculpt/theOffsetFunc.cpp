#include "theOffsetFunc.h"

void theOffsetFunc::Begin()
{
  Reset();
  const bool target = FetchTarget(false);
  const bool base = FetchBase(false);
  const bool direction = FetchDirection(false);
  skip_ = skip_ || !target || !base || !direction;
}

bool theOffsetFunc::Apply(int vertex)
{
  // A copy: with the current positions as base the target is the base.
  const twVec3f base = base_[vertex];
  Place(vertex, base, offset_, direction_[vertex]);
  return true;
}
