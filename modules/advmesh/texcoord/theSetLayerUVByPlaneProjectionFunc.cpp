/*
 * Projects the vertices onto a stored plane, with found_ carrying the outcome of Begin to
 * ProcessAll, so Apply never runs with a plane that was not read.
 */
#include "theSetLayerUVByPlaneProjectionFunc.h"

#include "twPointSet.h"
#include "twTexCoordPrimitive.h"

void theSetLayerUVByPlaneProjectionFunc::Begin()
{
  found_ = vertexSet && twTexCoordPrimitive::ReadPlane(app, id, geometry);
  if (found_)
    vertexSet->CreateAttribute(layer);
}

bool theSetLayerUVByPlaneProjectionFunc::ProcessAll(int /*value*/) { return !found_; }

bool theSetLayerUVByPlaneProjectionFunc::Apply(int vertex)
{
  const twVec3d p(*vertexSet->GetPoint(vertex));
  const twVec2d st = geometry.GetTexCoords(p);
  vertexSet->SetValueVec2f(layer, vertex, {float(st.x), float(st.y)});
  ++written;
  return true;
}
