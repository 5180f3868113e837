/*
 * Fetches plane, sphere or cylinder geometry by id from the analytic surface manager, and notes in
 * a point set which primitive its coordinates came from. The three readers follow the same steps:
 * find the manager, refuse an id of another kind, get the object, copy its geometry out. On
 * failure they return false and leave the output as the caller passed it.
 */
#include "twTexCoordPrimitive.h"

#include "twAnalyticCylinder.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSphere.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twCylinder3d.h"
#include "twDataBaseMgr.h"
#include "twPlane3d.h"
#include "twPointSet.h"
#include "twSphere3d.h"

namespace twTexCoordPrimitiveDetail {

twAnalyticSurfaceMgr* Primitives(twApp* app)
{
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  return database ? database->GetAnalyticSurfaceMgr() : nullptr;
}

}  // namespace twTexCoordPrimitiveDetail

bool twTexCoordPrimitive::ReadPlane(twApp* app, int id, twPlane3d& out)
{
  twAnalyticSurfaceMgr* primitives = twTexCoordPrimitiveDetail::Primitives(app);
  // The kind is tested only for an id in use. An unused id goes on to the getter, while one of
  // another kind is turned away before the getter could replace it.
  if (!primitives || (primitives->HasObject(id) && !primitives->IsPlane(id)))
    return false;
  twAnalyticPlane* plane = primitives->GetPlane(id);
  if (!plane)
    return false;
  plane->GetPlane3d(out);
  return true;
}

bool twTexCoordPrimitive::ReadSphere(twApp* app, int id, twSphere3d& out)
{
  twAnalyticSurfaceMgr* primitives = twTexCoordPrimitiveDetail::Primitives(app);
  if (!primitives || (primitives->HasObject(id) && !primitives->IsSphere(id)))
    return false;
  twAnalyticSphere* sphere = primitives->GetSphere(id);
  if (!sphere)
    return false;
  sphere->GetSphere3d(out);
  return true;
}

bool twTexCoordPrimitive::ReadCylinder(twApp* app, int id, twCylinder3d& out)
{
  twAnalyticSurfaceMgr* primitives = twTexCoordPrimitiveDetail::Primitives(app);
  if (!primitives || (primitives->HasObject(id) && !primitives->IsCylinder(id)))
    return false;
  twAnalyticCylinder* cylinder = primitives->GetCylinder(id);
  if (!cylinder)
    return false;
  cylinder->GetCylinder3d(out);
  return true;
}

void twTexCoordPrimitive::Record(twPointSet* setB, Kind kind, const twPlane3d& geometry)
{
  // Slot 0 is overwritten when it exists; appending instead would leave the earlier primitive in
  // the slot that is read back.
  if (setB->GetNumClipPlanes() > 0)
    setB->SetClipPlane(0, kind, &geometry);
  else
    setB->AddClipPlane(kind, &geometry);
}
