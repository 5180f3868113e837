/*
 * Hands the plane projection to the shared move, which scales the step by weight.
 */
#include "theWeightedPointFitToPlaneFunc.h"

#include "twPointSet.h"

bool theWeightedPointFitToPlaneFunc::Apply(int vertex)
{
  MoveTowards(vertex, plane.Project(*vertexSet->GetPoint(vertex)), true);
  return true;
}
