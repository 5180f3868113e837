#include "twToolMeshCylinderProjection.h"

#include "twApp.h"
#include "twViewFlags.h"

twToolMeshCylinderProjection::twToolMeshCylinderProjection(int objectKind, int projectionMode)
    : twToolMeshPlaneProjection(objectKind, projectionMode)
{
  refitOnSync = true;
  planeIdFlag = twPrimitiveWidgetRecord::kCylinderIdFlag;
  finalCode = 18;
  codeA = 17;
  uvFitOp = 7;
  uvRefreshOp = 10;
  uvChannel = 1;
  redirectedCode7 = 19;
}

bool twToolMeshCylinderProjection::Enter(bool sameGroup)
{
  // The primitive is drawn as wires, so the meshes under it stay visible.
  app_->SetBooleanFlag(twViewFlag::kAnalyticSolids, false, true);
  app_->SetBooleanFlag(twViewFlag::kAnalyticWires, true, true);
  return twToolMeshPlaneProjection::Enter(sameGroup);
}

// The plane tool's records are made too, so that its later steps find
// them; the main list carries the cylinder's.
void twToolMeshCylinderProjection::BeforeBuildMainList()
{
  twToolMeshPlaneProjection::BeforeBuildMainList();
  primitiveRecord.BeforeBuildMainList(widget_id_, extraMainRecord);
}

void twToolMeshCylinderProjection::FitWidgetToBox(const twBox3f& /*box*/, int refit)
{
  twProjectionPrimitive cylinder(app_, twProjectionPrimitive::Kind::Cylinder, planeIdFlag);
  PlacePrimitive(cylinder, primitiveRecord, refit);
}

bool twToolMeshCylinderProjection::FinishWidgetEdit(float x, float y)
{
  twToolMeshPlaneProjection::FinishWidgetEdit(x, y);
  return true;
}
