/*
 * Passes the functors of a render record to the mesh manager, which runs them over the plain
 * meshes: faces first, then points, then holes. A null functor skips its walk.
 */
#include "twTriMeshUserPlugable.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twShaderDataTriMeshUserPlugable.h"
#include "twSurfaceMgr.h"
#include "twTypeCodes.h"
#include "twViewFlags.h"

void twTriMeshUserPlugable::Draw(twShaderData* data, int /*flags*/)
{
  const auto* record = dynamic_cast<twShaderDataTriMeshUserPlugable*>(data);
  if (!record || !app_ || !app_->GetBooleanFlag(twViewFlag::kMeshesShown))
    return;
  // Reached only with a valid record and application and with meshes shown; a missing database or
  // mesh manager ends the draw quietly.
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  if (!meshes)
    return;
  // Constrained meshes share the manager but are never handed to the
  // caller's functors.
  if (record->faceFunc)
    meshes->ApplyFaceFunc(record->faceFunc, record->faceMode, 0, twTypeCode::kMeshes, nullptr, 1);
  if (record->pointFunc)
    meshes->ApplyPointFunc(record->pointFunc, record->pointMode, 0, twTypeCode::kMeshes, nullptr, 1);
  if (record->holeFunc)
    meshes->ApplyHoleFunc(record->holeFunc, record->holeMode, twTypeCode::kMeshes, nullptr, 1);
}
