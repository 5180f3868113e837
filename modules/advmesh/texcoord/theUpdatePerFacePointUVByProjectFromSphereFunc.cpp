/*
 * Begin looks up the sphere, records it and sizes set B, and Apply fills one point per vertex,
 * computing in double and storing floats.
 */
#include "theUpdatePerFacePointUVByProjectFromSphereFunc.h"

#include "theInitPerFaceOutputTextureFunc.h"
#include "twPlane3d.h"
#include "twPointSet.h"
#include "twTexCoordPrimitive.h"
#include "twTriMesh.h"

void theUpdatePerFacePointUVByProjectFromSphereFunc::Begin()
{
  // Cleared first, so that an early return leaves ProcessAll answering true even if an earlier
  // walk had found a sphere.
  found_ = false;
  setB = mesh ? mesh->GetExtraPointSetB() : nullptr;
  if (!setB || !vertexSet)
    return;
  found_ = twTexCoordPrimitive::ReadSphere(app, id, geometry);
  if (!found_)
    return;
  twTexCoordPrimitive::Record(setB, twTexCoordPrimitive::kSphere, geometry);
  theInitPerFaceOutputTextureFunc::SizeForVertices(setB, vertexSet);
}

bool theUpdatePerFacePointUVByProjectFromSphereFunc::ProcessAll(int /*value*/) { return !found_; }

bool theUpdatePerFacePointUVByProjectFromSphereFunc::Apply(int vertex)
{
  setB->SetValueVec2f(474, vertex, twVec2f(geometry.GetSphericalTexCoords(twVec3d(*vertexSet->GetPoint(vertex)), 0.0)));
  return true;
}
