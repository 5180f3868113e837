#include "theWeightedOffsetFunc.h"

void theWeightedOffsetFunc::Begin()
{
  Reset();
  const bool target = FetchTarget(true);
  const bool base = FetchBase(false);
  // A missing direction array would be read below: skipped as well.
  const bool direction = FetchDirection(false);
  FetchWeights();
  skip_ = skip_ || !target || !base || !direction;
}

bool theWeightedOffsetFunc::Apply(int vertex)
{
  if (weights_)
    MoveFurther(vertex, weights_[vertex], direction_[vertex]);
  return true;
}
