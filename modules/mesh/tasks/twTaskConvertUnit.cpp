#include "twTaskConvertUnit.h"

#include "theConvertCloudToSceneUnitFunc.h"
#include "theConvertMeshToSceneUnitFunc.h"
#include "theConvertUnitFunc.h"
#include "theSetUnitFunc.h"
#include "twAnalyticCylinder.h"
#include "twAnalyticDisk.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSphere.h"
#include "twAnalyticSurfaceMgr.h"
#include "twAnalyticTrapezoid.h"
#include "twApp.h"
#include "twCylinder3d.h"
#include "twDataBaseMgr.h"
#include "twPlane3d.h"
#include "twPointMgr.h"
#include "twSceneUnitChange.h"
#include "twSphere3d.h"
#include "twToolPrimitives.h"

#include <array>
#include <set>
#include "twMeshTaskCodes.h"
#include "twSurfaceMgr.h"
#include "twTaskDataConvertUnit.h"
#include "twTaskDataCopy.h"
#include "twTypeCodes.h"
#include "twWalkModes.h"

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataConvertUnit g_convertUnitDefaults;

using twTypeCode::kConstrainedMeshes;
using twTypeCode::kMeshes;
using twTypeCode::kPointSets;
constexpr int kFlagSceneUnit = 0x26000;
using twElementWalk::kVerticesOfSelectedMeshes;
using twMeshWalk::kSelectedMeshes;

enum ConvertUnitOperation { kSetSceneUnit = 0, kSetMeshUnit = 1, kConvertMeshes = 2, kConvertScene = 3 };

// Rewrites the primitive's frame when it is one of `Primitive`, whose frame
// is a `Frame` read and written through `get` and `set`.
template <class Primitive, class Frame>
bool RewriteFrame(twBasicObject* object, const twSceneUnitChange& change, Frame& (Primitive::*get)(Frame&),
                  void (Primitive::*set)(const Frame&))
{
  auto* primitive = dynamic_cast<Primitive*>(object);
  if (!primitive)
    return false;
  Frame frame;
  (primitive->*get)(frame);
  change.ScaleFrame(frame);
  (primitive->*set)(frame);
  return true;
}

// Every analytic primitive's frame, whichever kind holds it, and the boxes
// the manager keeps beside them (under the primitives' ids and the ids the
// tool flags name: the clipping boxes of the tools).
void ConvertAnalyticSurfaces(twApp& app, twAnalyticSurfaceMgr& analytics, const twSceneUnitChange& change)
{
  const std::array<int, 4> named = twToolPrimitives::NamedByFlags(&app);
  std::set<int> boxes(named.begin(), named.end());
  int index = 0;
  for (bool more = analytics.GetFirstObjectIndex(&index); more; more = analytics.GetNextObjectIndex(&index)) {
    boxes.insert(index);
    twBasicObject* object = analytics.GetObject(index);
    RewriteFrame(object, change, &twAnalyticPlane::GetPlane3d, &twAnalyticPlane::SetPlane3d) ||
        RewriteFrame(object, change, &twAnalyticDisk::GetPlane3d, &twAnalyticDisk::SetPlane3d) ||
        RewriteFrame(object, change, &twAnalyticTrapezoid::GetPlane3d, &twAnalyticTrapezoid::SetPlane3d) ||
        RewriteFrame(object, change, &twAnalyticSphere::GetSphere3d, &twAnalyticSphere::SetSphere3d) ||
        RewriteFrame(object, change, &twAnalyticCylinder::GetCylinder3d, &twAnalyticCylinder::SetCylinder3d);
  }
  for (int id : boxes)
    if (analytics.HasBox(id))
      analytics.SetBox(id, change.Box(analytics.GetBox(id)));
}

}  // namespace

twTaskData* twTaskConvertUnit::CreateTaskData()
{
  auto* record = new twTaskDataConvertUnit;
  CopyTaskData(&g_convertUnitDefaults, record);
  return record;
}

twTaskData* twTaskConvertUnit::GetDefaultTaskData() { return &g_convertUnitDefaults; }

void twTaskConvertUnit::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataConvertUnit>(source, destination);
}

bool twTaskConvertUnit::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataConvertUnit*>(data);
  if (!record || !app_)
    return false;
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  auto* meshes = database ? dynamic_cast<twSurfaceMgr*>(database->GetObjectMgr(kMeshes)) : nullptr;
  // Hidden meshes keep a unit too: only the flag and selectability count.
  if (meshes)
    meshes->SetTraversalFilter(true, false, true);

  switch (record->opCode) {
    case kSetSceneUnit:
      app_->SetLongFlag(kFlagSceneUnit, record->unit, true);
      break;
    case kSetMeshUnit:
      if (meshes && record->skipMeshes == 0) {
        theSetUnitFunc setUnit(record->unit);
        meshes->ApplyMeshFunc(&setUnit, kSelectedMeshes, kMeshes, nullptr, 1);
      }
      break;
    case kConvertMeshes:
      if (meshes && record->skipMeshes == 0) {
        theConvertUnitFunc convert(record->unit);
        app_->SetProgressRange(100);
        meshes->SetProgressRange(true, 1, 100);
        meshes->ApplyPointFunc(&convert, kVerticesOfSelectedMeshes, 0, kMeshes, nullptr, 1);
        meshes->SetProgressRange(false, 0, 0);
        app_->EndProgress();
      }
      break;
    case kConvertScene:
      ConvertScene(record->unit);
      break;
    default:
      break;
  }
  return true;
}

// Every object the scene holds keeps its size: whatever it is, hidden or
// not, it is rewritten in the new unit before the unit changes.
void twTaskConvertUnit::ConvertScene(int unit)
{
  const twSceneUnitChange change(app_->GetLongFlag(kFlagSceneUnit), unit);
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  if (change.Changes() && database) {
    // Every object, hidden or half-made; the managers' usual filter (object
    // flag 0 only) is put back for the walks that do not set their own.
    if (auto* meshes = dynamic_cast<twSurfaceMgr*>(database->GetObjectMgr(kMeshes))) {
      meshes->SetTraversalFilter(false, false, false);
      theConvertMeshToSceneUnitFunc convert(change, unit);
      for (int kind : {kMeshes, kConstrainedMeshes})
        meshes->ApplyMeshFunc(&convert, 0, kind, nullptr, 1);
      meshes->SetTraversalFilter(true, false, false);
    }
    if (twPointMgr* clouds = database->GetPointMgr()) {
      clouds->SetTraversalFilter(false, false, false);
      theConvertCloudToSceneUnitFunc convert(change);
      clouds->ApplyPointSetFunc(&convert, 0, kPointSets, nullptr, 1);
      clouds->SetTraversalFilter(true, false, false);
    }
    if (twAnalyticSurfaceMgr* analytics = database->GetAnalyticSurfaceMgr())
      ConvertAnalyticSurfaces(*app_, *analytics, change);
  }
  app_->SetLongFlag(kFlagSceneUnit, unit, true);
}
