/*
 * Begin reads the cylinder, records it on set B and sizes the set for the vertices; Apply then
 * writes each vertex's projection to the point of the same index.
 */
#include "theUpdatePerFacePointUVByProjectFromCylinderFunc.h"

#include "theInitPerFaceOutputTextureFunc.h"
#include "twPlane3d.h"
#include "twPointSet.h"
#include "twTexCoordPrimitive.h"
#include "twTriMesh.h"

void theUpdatePerFacePointUVByProjectFromCylinderFunc::Begin()
{
  found_ = false;
  setB = mesh ? mesh->GetExtraPointSetB() : nullptr;
  if (!setB || !vertexSet)
    return;
  found_ = twTexCoordPrimitive::ReadCylinder(app, id, geometry);
  if (!found_)
    return;
  twTexCoordPrimitive::Record(setB, twTexCoordPrimitive::kCylinder, geometry);
  theInitPerFaceOutputTextureFunc::SizeForVertices(setB, vertexSet);
}

// True, for a missing set or cylinder, has to keep the walk from Apply, which uses setB unchecked.
bool theUpdatePerFacePointUVByProjectFromCylinderFunc::ProcessAll(int /*value*/) { return !found_; }

bool theUpdatePerFacePointUVByProjectFromCylinderFunc::Apply(int vertex)
{
  setB->SetValueVec2f(474, vertex, twVec2f(geometry.GetCylindricalTexCoords(twVec3d(*vertexSet->GetPoint(vertex)), 0.0)));
  return true;
}
