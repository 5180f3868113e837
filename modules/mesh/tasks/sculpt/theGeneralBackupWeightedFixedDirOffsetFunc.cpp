/*
 * Feeds each vertex's weight and the fixed direction to the monotone move from the backup.
 */
#include "theGeneralBackupWeightedFixedDirOffsetFunc.h"

void theGeneralBackupWeightedFixedDirOffsetFunc::Begin()
{
  Reset();
  const bool target = FetchTarget(true);
  const bool base = FetchBase(true);
  // Weights stay out of the skip test below; Apply checks the pointer itself.
  FetchWeights();
  skip_ = skip_ || !target || !base;
}

bool theGeneralBackupWeightedFixedDirOffsetFunc::Apply(int vertex)
{
  if (weights_)
    MoveFurther(vertex, weights_[vertex], fixed_);
  return true;
}
