/*
 * Offsets each vertex by its weight along its start normal, through MoveFurther, which acts only
 * when the new reach exceeds the distance already covered.
 */
#include "theWeightedOffsetFromBackupFunc.h"

void theWeightedOffsetFromBackupFunc::Begin()
{
  Reset();
  const bool target = FetchTarget(true);
  const bool base = FetchBase(true);
  const bool direction = FetchDirection(true);
  FetchWeights();
  skip_ = skip_ || !target || !base || !direction;
}

bool theWeightedOffsetFromBackupFunc::Apply(int vertex)
{
  MoveFurther(vertex, weights_ ? weights_[vertex] : 1.0f, DirectionAt(vertex));
  return true;
}
