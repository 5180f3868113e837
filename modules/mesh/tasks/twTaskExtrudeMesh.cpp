/*
 * Checks an extrusion request and hands it to a twExtrudeBuilder made for this one run. The
 * builder must read the markers before it is asked for a shape; the target kind and the operation
 * code then pick the shape, and the builder's result is the task's result.
 */
#include "twTaskExtrudeMesh.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twExtrudeBuilder.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCopy.h"
#include "twTaskDataExtrudeMesh.h"
#include "twTypeCodes.h"

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataExtrudeMesh g_extrudeMeshDefaults;

using twTypeCode::kConstrainedMeshes;
using twTypeCode::kMeshes;

}  // namespace

twTaskData* twTaskExtrudeMesh::CreateTaskData()
{
  auto* record = new twTaskDataExtrudeMesh;
  CopyTaskData(&g_extrudeMeshDefaults, record);
  return record;
}

twTaskData* twTaskExtrudeMesh::GetDefaultTaskData() { return &g_extrudeMeshDefaults; }

void twTaskExtrudeMesh::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataExtrudeMesh>(source, destination);
}

bool twTaskExtrudeMesh::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataExtrudeMesh*>(data);
  twApp* app = GetApp();
  if (!record || !app)
    return false;
  twDataBaseMgr* database = app->GetDataBaseMgr();
  auto* meshes = database ? dynamic_cast<twSurfaceMgr*>(database->GetObjectMgr(kMeshes)) : nullptr;
  if (!meshes)
    return false;
  meshes->SetTraversalFilter(true, false, false);

  const int code = record->opCode;
  const int kind = record->targetKind;
  // Both kinds take the codes 0 to 3; the dispatch below relies on this check.
  if (code < 0 || code > 3 || (kind != kMeshes && kind != kConstrainedMeshes))
    return false;
  // Without a marker manager there are no markers to build on.
  twMarkerMgr* markers = database->GetMarkerMgr();
  if (!markers)
    return false;
  twExtrudeBuilder builder(*database, *meshes, *markers, *record);
  if (!builder.ReadMarkers())
    return false;

  // On a plain mesh the codes work in pairs: 0 and 1 give the vertices, 2 and 3 the fan.
  if (kind == kMeshes)
    return code < 2 ? builder.MarkerPoints() : builder.MarkerFan();
  // The kind can only be kConstrainedMeshes here, and default stands for code 3.
  switch (code) {
    case 0: return builder.Strip(false);
    case 1: return builder.Strip(true);
    case 2: return builder.Fan(false);
    default: return builder.Fan(true);
  }
}
