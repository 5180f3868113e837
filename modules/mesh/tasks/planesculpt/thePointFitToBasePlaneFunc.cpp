/*
 * Sends each vertex fully to its base-plane projection; the shared Begin runs before the plane
 * fetch because it overwrites the skip flag.
 */
#include "thePointFitToBasePlaneFunc.h"

#include "twPointSet.h"

void thePointFitToBasePlaneFunc::Begin()
{
  thePlaneFitFuncBase::Begin();
  if (!FetchBasePlane())
    skip_ = true;
}

bool thePointFitToBasePlaneFunc::Apply(int vertex)
{
  MoveTowards(vertex, plane.Project(*vertexSet->GetPoint(vertex)), false);
  return true;
}
