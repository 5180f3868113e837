/*
 * Begin records the rectangle on the layer, then the walk rewrites the coordinates in place, so a
 * second run would map them twice.
 */
#include "theScaleUVFunc.h"

#include "twPointSet.h"

void theScaleUVFunc::Begin()
{
  if (!vertexSet || !vertexSet->HasAttribute(layer))
    return;
  vertexSet->SetLayerValue(layer, 1);
  const float rect[4] = {u0, v0, u1, v1};
  vertexSet->SetLayerRange(layer, rect);
}

bool theScaleUVFunc::ProcessAll(int /*value*/) { return !vertexSet || !vertexSet->HasAttribute(layer); }

bool theScaleUVFunc::Apply(int vertex)
{
  twVec2f* st = vertexSet->GetValueVec2f(layer, vertex);
  // With u0 = 0.25 and u1 = 0.75, du is 0.5 and x = 0.2 becomes 0.35.
  vertexSet->SetValueVec2f(layer, vertex, {st->x * du + u0, st->y * dv + v0});
  return true;
}
