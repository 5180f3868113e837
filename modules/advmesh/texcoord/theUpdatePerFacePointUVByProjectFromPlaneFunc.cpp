#include "theUpdatePerFacePointUVByProjectFromPlaneFunc.h"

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
  twPlane3d g; found_ = twTexCoordPrimitive::ReadPlane(app, id, g); geometry = g.ToPlane3f();
  if (!found_)
    return;
  setB->CreateAttribute(474);
  const int vertices = vertexSet->GetNumElements();
  if (setB->GetNumLiveElements() < vertices)
    setB->SetNumElements(static_cast<uint32_t>(vertices + 1000));
}

bool theUpdatePerFacePointUVByProjectFromPlaneFunc::ProcessAll(int /*value*/) { return !found_; }

bool theUpdatePerFacePointUVByProjectFromPlaneFunc::Apply(int vertex)
{
  setB->SetValueVec2f(474, vertex, geometry.GetTexCoords(*vertexSet->GetPoint(vertex)));
  return true;
}
