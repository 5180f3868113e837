/*
 * Looks indices up in the caller's set, held by reference, so that set must outlive the walk.
 */
#include "theInvalidateKDCheckFunc.h"

#include "twPointSet.h"

void theInvalidateKDCheckFunc::Apply(int objectIndex, int, int)
{
  if (pointSet && !keep_.count(objectIndex))
    pointSet->ReleaseKdTree();
}
