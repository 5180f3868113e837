/*
 * Takes the target from the stored plane coordinates, not from where the vertex is now.
 */
#include "thePointUpdateByPlaneUVFunc.h"

bool thePointUpdateByPlaneUVFunc::Apply(int vertex)
{
  const twVec2f uv = planeCoords_[vertex];
  MoveTowards(vertex, plane.Evaluate(uv.x, uv.y), false);
  return true;
}
