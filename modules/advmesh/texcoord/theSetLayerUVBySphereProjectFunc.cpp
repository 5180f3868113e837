/*
 * Projects the vertices onto a stored sphere; Begin must succeed before Apply may use the geometry
 * or the layer, and ProcessAll skips the walk otherwise.
 */
#include "theSetLayerUVBySphereProjectFunc.h"

#include "twPointSet.h"
#include "twTexCoordPrimitive.h"

void theSetLayerUVBySphereProjectFunc::Begin()
{
  found_ = vertexSet && twTexCoordPrimitive::ReadSphere(app, id, geometry);
  if (found_)
    vertexSet->CreateAttribute(layer);
}

bool theSetLayerUVBySphereProjectFunc::ProcessAll(int /*value*/) { return !found_; }

bool theSetLayerUVBySphereProjectFunc::Apply(int vertex)
{
  const twVec3d p(*vertexSet->GetPoint(vertex));
  const twVec2d st = geometry.GetSphericalTexCoords(p, 0.0);
  vertexSet->SetValueVec2f(layer, vertex, {float(st.x), float(st.y)});
  ++written;
  return true;
}
