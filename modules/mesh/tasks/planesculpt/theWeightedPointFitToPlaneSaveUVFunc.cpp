/*
 * Saves the plane coordinates before the move, then evaluates them as the target of the weighted
 * step.
 */
#include "theWeightedPointFitToPlaneSaveUVFunc.h"

#include "twPointSet.h"

bool theWeightedPointFitToPlaneSaveUVFunc::Apply(int vertex)
{
  const twVec2f uv = plane.GetPlaneCoords(*vertexSet->GetPoint(vertex));
  // Stored even at weight 0, where the vertex stays put.
  planeCoords_[vertex] = uv;
  MoveTowards(vertex, plane.Evaluate(uv.x, uv.y), true);
  return true;
}
