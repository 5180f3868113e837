/*
 * Replaces a vertex by its plane projection through the shared move, ignoring weights.
 */
#include "thePointFitToPlaneFunc.h"

#include "twPointSet.h"

bool thePointFitToPlaneFunc::Apply(int vertex)
{
  MoveTowards(vertex, plane.Project(*vertexSet->GetPoint(vertex)), false);
  return true;
}
