/*
 * Drops the search tree of the current cloud unconditionally, ignoring a null one.
 */
#include "theInvalidateKDFunc.h"

#include "twPointSet.h"

void theInvalidateKDFunc::Apply(int, int, int)
{
  if (pointSet)
    pointSet->ReleaseKdTree();
}
