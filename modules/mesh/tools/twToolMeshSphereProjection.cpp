#include "twToolMeshSphereProjection.h"

#include "twApp.h"
#include "twViewFlags.h"

twToolMeshSphereProjection::twToolMeshSphereProjection(int objectKind, int projectionMode)
    : twToolMeshPlaneProjection(objectKind, projectionMode)
{
  refitOnSync = true;
  planeIdFlag = twPrimitiveWidgetRecord::kSphereIdFlag;
  finalCode = 21;
  codeA = 20;
  uvFitOp = 6;
  uvRefreshOp = 9;
  uvChannel = 1;
  redirectedCode7 = 22;
}

bool twToolMeshSphereProjection::Enter(bool sameGroup)
{
  // The primitive is drawn as wires, so the meshes under it stay visible.
  app_->SetBooleanFlag(twViewFlag::kAnalyticSolids, false, true);
  app_->SetBooleanFlag(twViewFlag::kAnalyticWires, true, true);
  return twToolMeshPlaneProjection::Enter(sameGroup);
}

// The plane tool's records are made too, so that its later steps find
// them; the main list carries the sphere's.
void twToolMeshSphereProjection::BeforeBuildMainList()
{
  twToolMeshPlaneProjection::BeforeBuildMainList();
  primitiveRecord.BeforeBuildMainList(widget_id_, extraMainRecord);
}

void twToolMeshSphereProjection::FitWidgetToBox(const twBox3f& /*box*/, int refit)
{
  twProjectionPrimitive sphere(app_, twProjectionPrimitive::Kind::Sphere, planeIdFlag);
  PlacePrimitive(sphere, primitiveRecord, refit);
}
