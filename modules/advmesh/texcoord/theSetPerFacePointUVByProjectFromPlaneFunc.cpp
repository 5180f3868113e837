/*
 * Gives each vertex walked one new point in set B and notes its index in vertex attribute 12,
 * where theSetPerFaceUVIndexFunc can pick it up to build the face corners.
 */
#include "theSetPerFacePointUVByProjectFromPlaneFunc.h"

#include "twPlane3d.h"
#include "twPointSet.h"
#include "twTexCoordPrimitive.h"
#include "twTriMesh.h"

void theSetPerFacePointUVByProjectFromPlaneFunc::Begin()
{
  ready_ = false;
  setB = mesh ? mesh->GetExtraPointSetB() : nullptr;
  if (!vertexSet || !setB)
    return;
  vertexSet->CreateAttribute(12);
  // 0xFF in each byte makes every 32-bit entry -1, the mark for a vertex without a point.
  vertexSet->FillAttribute(12, 0xFF);
  pointOf = reinterpret_cast<int32_t*>(vertexSet->GetAttributeData(12));
  twPlane3d geometry;
  if (!twTexCoordPrimitive::ReadPlane(app, id, geometry))
    return;
  plane = geometry.ToPlane3f();
  // Set B is emptied only once the plane has been read, so a failed read leaves its old points,
  // although attribute 12 is already reset.
  setB->RemoveAllElements();
  setB->CreateAttribute(474);
  twTexCoordPrimitive::Record(setB, twTexCoordPrimitive::kPlane, geometry);
  ready_ = pointOf != nullptr;
}

bool theSetPerFacePointUVByProjectFromPlaneFunc::ProcessAll(int /*value*/) { return !ready_; }

bool theSetPerFacePointUVByProjectFromPlaneFunc::Apply(int vertex)
{
  const int point = setB->AddElement();
  setB->SetValueVec2f(474, point, plane.GetTexCoords(*vertexSet->GetPoint(vertex)));
  pointOf[vertex] = point;
  return true;
}

void theSetPerFacePointUVByProjectFromPlaneFunc::End()
{
  // Attribute 12 was written through its array.
  if (ready_)
    vertexSet->MarkChanged();
}
