/*
 * Blends vertices towards the base plane by weight; a missing plane or weight array skips the
 * mesh.
 */
#include "theWeightedPointFitToBasePlaneFunc.h"

#include "twPointSet.h"

void theWeightedPointFitToBasePlaneFunc::Begin()
{
  thePlaneFitFuncBase::Begin();
  if (!FetchBasePlane())
    skip_ = true;
}

bool theWeightedPointFitToBasePlaneFunc::Apply(int vertex)
{
  MoveTowards(vertex, plane.Project(*vertexSet->GetPoint(vertex)), true);
  return true;
}
