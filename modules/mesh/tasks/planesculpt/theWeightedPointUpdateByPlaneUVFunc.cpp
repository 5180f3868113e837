/*
 * Evaluates the stored coordinates on the current plane and moves the vertex there by weight.
 */
#include "theWeightedPointUpdateByPlaneUVFunc.h"

bool theWeightedPointUpdateByPlaneUVFunc::Apply(int vertex)
{
  const twVec2f uv = planeCoords_[vertex];
  MoveTowards(vertex, plane.Evaluate(uv.x, uv.y), true);
  return true;
}
