/*
 * Begin reads the plane in double precision and records it that way on set B, while Apply projects
 * the vertices with a float copy.
 */
#include "theUpdatePerFacePointUVByProjectFromPlaneFunc.h"

#include "theInitPerFaceOutputTextureFunc.h"
#include "twPlane3d.h"
#include "twPointSet.h"
#include "twTexCoordPrimitive.h"
#include "twTriMesh.h"

void theUpdatePerFacePointUVByProjectFromPlaneFunc::Begin()
{
  found_ = false;
  setB = mesh ? mesh->GetExtraPointSetB() : nullptr;
  if (!setB || !vertexSet)
    return;
  twPlane3d read;
  found_ = twTexCoordPrimitive::ReadPlane(app, id, read);
  geometry = read.ToPlane3f();
  if (!found_)
    return;
  twTexCoordPrimitive::Record(setB, twTexCoordPrimitive::kPlane, read);
  // Apply writes at the vertex's own index and adds no points, so set B must be sized before the
  // walk.
  theInitPerFaceOutputTextureFunc::SizeForVertices(setB, vertexSet);
}

bool theUpdatePerFacePointUVByProjectFromPlaneFunc::ProcessAll(int /*value*/) { return !found_; }

bool theUpdatePerFacePointUVByProjectFromPlaneFunc::Apply(int vertex)
{
  setB->SetValueVec2f(474, vertex, geometry.GetTexCoords(*vertexSet->GetPoint(vertex)));
  return true;
}
