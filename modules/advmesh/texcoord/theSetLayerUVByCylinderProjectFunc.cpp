/*
 * Projects the vertices onto a stored cylinder; the layer is created only after the cylinder has
 * been read, so a failed read changes no vertex and skips the walk.
 */
#include "theSetLayerUVByCylinderProjectFunc.h"

#include "twPointSet.h"
#include "twTexCoordPrimitive.h"

void theSetLayerUVByCylinderProjectFunc::Begin()
{
  found_ = vertexSet && twTexCoordPrimitive::ReadCylinder(app, id, geometry);
  if (found_)
    vertexSet->CreateAttribute(layer);
}

bool theSetLayerUVByCylinderProjectFunc::ProcessAll(int /*value*/) { return !found_; }

bool theSetLayerUVByCylinderProjectFunc::Apply(int vertex)
{
  const twVec3d p(*vertexSet->GetPoint(vertex));
  const twVec2d st = geometry.GetCylindricalTexCoords(p, 0.0);
  vertexSet->SetValueVec2f(layer, vertex, {float(st.x), float(st.y)});
  ++written;
  return true;
}
