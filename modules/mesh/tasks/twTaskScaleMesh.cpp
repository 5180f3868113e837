#include "twTaskScaleMesh.h"

#include "theApplyMeshXformFunc.h"
#include "theComputeMeshNormalFunc.h"
#include "theMeshScaleFunc2.h"
#include "theSyncMeshFunc.h"
#include "twApp.h"
#include "twAttributeIds.h"
#include "twComplexObject.h"
#include "twMat4.h"
#include "twMeshTaskCodes.h"
#include "twMeshTaskServices.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCopy.h"
#include "twTaskDataScaleMesh.h"

#include <cmath>
#include <list>

namespace {

// Built when the module is loaded; the task command library edits it in
// place, so every later request starts from its values.
twTaskDataScaleMesh g_scaleMeshDefaults;

using twMeshTask::kFrameKeyFlag;
using twVertexAttr::kPositions;

using twMeshTask::kAllMeshesOperation;
using twMeshTask::kSelectedMeshesOperation;

using twMeshTask::kFromObject;
using twMeshTask::kFromRecord;

bool IsFinite(const twMat4f& m)
{
  for (float e : m.m)
    if (!std::isfinite(e))
      return false;
  return true;
}

}  // namespace

twTaskData* twTaskScaleMesh::CreateTaskData()
{
  auto* record = new twTaskDataScaleMesh;
  CopyTaskData(&g_scaleMeshDefaults, record);
  return record;
}

twTaskData* twTaskScaleMesh::GetDefaultTaskData() { return &g_scaleMeshDefaults; }

void twTaskScaleMesh::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataScaleMesh>(source, destination);
}

bool twTaskScaleMesh::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataScaleMesh*>(data);
  twApp* app = GetApp();
  if (!record || !app)
    return false;
  twSurfaceMgr* meshes = twMeshTaskServices::Meshes(app);
  if (!meshes)
    return false;
  const int operation = record->opCode;
  if (operation == kSelectedMeshesOperation) {
    if (!twMeshTaskServices::HasSelection(*meshes))
      return false;
  }
  meshes->SetTraversalFilter(true, true, false);
  const int key = app->GetLongFlag(kFrameKeyFlag);
  int vertexMode = 0;
  int meshMode = 0;
  if (operation == kSelectedMeshesOperation) {
    vertexMode = 9;
    meshMode = 1;
  }
  else if (operation != kAllMeshesOperation) {
    return false;
  }

  // Factors that are all zero would collapse every mesh into its pivot
  // (the default record holds them); one zero flattens, which stays.
  const twVec3f& s = record->scale;
  if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.z) ||
      (s.x == 0.0f && s.y == 0.0f && s.z == 0.0f))
    return false;

  twComplexObject* active = nullptr;
  if (record->frameSource == kFromObject || record->pivotSource == kFromObject) {
    active = dynamic_cast<twComplexObject*>(meshes->GetObject(meshes->GetActiveObjectIndex()));
    if (!active)
      return false;
  }
  twXformf frame;
  if (record->frameSource == kFromObject)
    active->GetMatrix(frame.m, key);
  else if (record->frameSource == kFromRecord)
    frame = record->frame;
  twVec3f pivot(0.0f, 0.0f, 0.0f);
  if (record->pivotSource == kFromObject)
    active->GetVector(pivot, key);
  else if (record->pivotSource == kFromRecord)
    pivot = record->pivot;

  // Into the frame, scale along its axes, back out.  The way in is the
  // frame's rigid inverse: its transpose would be projective as soon as
  // the frame holds a translation.
  const twMat4f F = ToMat4f(frame);
  const twMat4f S = TranslationMat4f(pivot) * F * ScalingMat4f(s) * F.RigidInverse() *
                    TranslationMat4f(-pivot);
  if (!IsFinite(S))
    return false;

  const int kind = record->targetKind;
  app->SetProgressRange(100);
  meshes->SetProgressRange(true, 0, 80);
  theMeshScaleFunc2 scale(kPositions, S);
  meshes->ApplyPointFunc(&scale, vertexMode, 0, kind, nullptr, 1);
  meshes->SetProgressRange(true, 81, 100);
  theComputeMeshNormalFunc normals;
  meshes->ApplyMeshFunc(&normals, meshMode, kind, nullptr, 1);
  if (record->applyTransform) {
    theApplyMeshXformFunc apply(key);
    meshes->ApplyMeshFunc(&apply, meshMode, kind, nullptr, 1);
  }
  meshes->SetProgressRange(false, 0, 0);
  app->EndProgress();
  return true;
}
