#include "twTaskPlaneSectionCurve.h"

#include "theSectionMeshAxisRotateFunc.h"
#include "theSectionMeshAxisStartEndFunc.h"
#include "theSectionMeshByPlaneFunc.h"
#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twBox.h"
#include "twDataBaseMgr.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCopy.h"
#include "twTaskDataPlaneSectionCurveImpl.h"
#include "twTriMesh.h"
#include "twTypeCodes.h"
#include "twWalkModes.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Built when the module is loaded; the task command library edits it in
// place, so every later request starts from its values.
twTaskDataPlaneSectionCurveImpl g_planeSectionCurveDefaults;

using twMeshWalk::kEveryMesh;
using twMeshWalk::kSelectedMeshes;
using twTypeCode::kMeshes;
constexpr int kEveryLiveFace = 1;
constexpr int kSeriesTextureLayer = 4;
// More slices than this is a mistyped step, not a series anyone traces.
constexpr double kMostSlices = 10000.0;

// Runs a mesh functor over the meshes of a scope: 0 every mesh passing the
// walk filter, 1 the selected ones, 2 the mesh at `meshIndex`.
void ApplyToScope(twApp* app, twSurfaceMgr& meshes, twMeshFunc& functor, int scope, int meshIndex)
{
  if (scope == 0 || scope == 1) {
    meshes.ApplyMeshFunc(&functor, scope == 0 ? kEveryMesh : kSelectedMeshes, kMeshes, nullptr, 1);
  } else if (scope == 2) {
    twTriMesh* mesh = meshes.GetMesh(meshIndex);
    if (!mesh)
      return;
    functor.app = app;
    functor.manager = &meshes;
    functor.mesh = mesh;
    functor.Apply(meshIndex);
  }
}

}  // namespace

twTaskData* twTaskPlaneSectionCurve::CreateTaskData()
{
  auto* record = new twTaskDataPlaneSectionCurveImpl;
  CopyTaskData(&g_planeSectionCurveDefaults, record);
  return record;
}

twTaskData* twTaskPlaneSectionCurve::GetDefaultTaskData() { return &g_planeSectionCurveDefaults; }

void twTaskPlaneSectionCurve::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataPlaneSectionCurve>(source, destination);
}

bool twTaskPlaneSectionCurve::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataPlaneSectionCurveImpl*>(data);
  if (!record || !app_)
    return false;
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  auto* meshes = database ? dynamic_cast<twSurfaceMgr*>(database->GetObjectMgr(kMeshes)) : nullptr;
  if (!meshes)
    return false;
  meshes->SetTraversalFilter(true, true, false);

  int count = 1;
  if (record->step != 0.0 && record->start != record->end) {
    // A negative or endless step, or a series of more slices than anyone
    // traces, is refused before anything is touched.
    const double span = std::fabs(double(record->end) - double(record->start));
    if (!std::isfinite(record->step) || record->step < 0.0 || !std::isfinite(span) ||
        span / record->step + 1.0 >= kMostSlices)
      return false;
    if (record->end < record->start)
      std::swap(record->start, record->end);
    count = static_cast<int>((double(record->end) - double(record->start)) / record->step + 1.0);
  }

  if (count == 1) {
    meshes->SetTraversalFilter(true, false, false);
    std::vector<int> curves;
    theSectionMeshByPlaneFunc section;
    section.plane = &record->plane;
    section.faceWalkMode = kEveryLiveFace;
    section.limitToRectangle = record->scope != 0 && record->limitToRectangle;
    section.curves = &curves;
    ApplyToScope(app_, *meshes, section, record->scope, record->meshIndex);
    return true;
  }

  const int op = record->opCode;
  if (op == 0 || op == 1) {
    twBox3f box;
    if (record->scope == 0 || record->scope == 1)
      box = meshes->GetBoundingBox(record->scope, 0);
    else if (twTriMesh* mesh = record->scope == 2 ? meshes->GetMesh(record->meshIndex) : nullptr)
      mesh->GetBoundingBox(box, 0);
    theSectionMeshAxisStartEndFunc parallel;
    parallel.record = record;
    parallel.box = &box;
    ApplyToScope(app_, *meshes, parallel, record->scope, record->meshIndex);
  } else if (op == 2 || op == 3) {
    theSectionMeshAxisRotateFunc rotated;
    rotated.record = record;
    ApplyToScope(app_, *meshes, rotated, record->scope, record->meshIndex);
  }
  if (tw2DImageMgr* images = database->Get2DImageMgr())
    images->InvalidateMeshTextures(kSeriesTextureLayer);
  return true;
}
