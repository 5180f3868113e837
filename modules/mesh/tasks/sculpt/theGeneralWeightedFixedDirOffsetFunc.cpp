/*
 * Feeds each vertex's weight and the fixed direction to the monotone move over a live base.
 */
#include "theGeneralWeightedFixedDirOffsetFunc.h"

void theGeneralWeightedFixedDirOffsetFunc::Begin()
{
  Reset();
  const bool target = FetchTarget(true);
  const bool base = FetchBase(false);
  FetchWeights();
  skip_ = skip_ || !target || !base;
}

bool theGeneralWeightedFixedDirOffsetFunc::Apply(int vertex)
{
  // Without weights the vertex stays, and the call still returns true.
  if (weights_)
    MoveFurther(vertex, weights_[vertex], fixed_);
  return true;
}
