#include "twTaskRotateMesh.h"

#include "theMeshRotateFrameFunc.h"
#include "theMeshRotateFunc.h"
#include "theMeshRotatePivotFunc.h"
#include "twApp.h"
#include "twComplexObject.h"
#include "twMat4.h"
#include "twMeshTaskCodes.h"
#include "twMeshTaskServices.h"
#include "twQuat4.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCopy.h"
#include "twTaskDataRotateMesh.h"

#include <cmath>
#include <list>

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values (the rotation a request built stays
// for the next one that reuses it).
twTaskDataRotateMesh g_rotateMeshDefaults;

using twMeshTask::kFrameKeyFlag;
using twMeshTask::kRadiansPerDegree;
// An axis the frame shrinks below this length has no direction left.
constexpr double kShortestAxis = 1e-8;

using twMeshTask::kAllMeshesOperation;
using twMeshTask::kSelectedMeshesOperation;
constexpr int kOneObjectOperation = 2;

using twMeshTask::kFromObject;
using twMeshTask::kFromRecord;
constexpr int kOwnAxis = 3;

}  // namespace

twTaskData* twTaskRotateMesh::CreateTaskData()
{
  auto* record = new twTaskDataRotateMesh;
  CopyTaskData(&g_rotateMeshDefaults, record);
  return record;
}

twTaskData* twTaskRotateMesh::GetDefaultTaskData() { return &g_rotateMeshDefaults; }

void twTaskRotateMesh::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataRotateMesh>(source, destination);
}

bool twTaskRotateMesh::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataRotateMesh*>(data);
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

  twComplexObject* reference = nullptr;
  if (operation == kAllMeshesOperation || operation == kSelectedMeshesOperation)
    reference = dynamic_cast<twComplexObject*>(meshes->GetObject(meshes->GetActiveObjectIndex()));
  else if (operation == kOneObjectOperation)
    reference = dynamic_cast<twComplexObject*>(meshes->GetObject(record->objectIndex));
  if (!reference)
    return false;

  twXformf frame;
  if (record->frameSource == kFromObject)
    reference->GetMatrix(frame.m, key);
  else if (record->frameSource == kFromRecord)
    frame = record->frame;
  const twMat4f F = ToMat4f(frame);
  twVec3f pivot(0.0f, 0.0f, 0.0f);
  if (record->pivotSource == kFromObject)
    reference->GetVector(pivot, key);
  else if (record->pivotSource == kFromRecord)
    pivot = record->pivot;

  twQuat4f rotation = record->rotation;
  if (record->axisChoice >= 0 && record->axisChoice <= kOwnAxis) {
    twVec3f local(0.0f, 0.0f, 0.0f);
    if (record->axisChoice == kOwnAxis)
      local = record->axis;
    else if (record->axisChoice == 0)
      local.x = 1.0f;
    else if (record->axisChoice == 1)
      local.y = 1.0f;
    else
      local.z = 1.0f;
    const twVec3d axis(TransformVectorMat4f(F, local));
    // A zero axis asked for is the z axis; a real axis the frame flattened
    // to nothing leaves no turn to make.
    const bool zeroAxis = local == twVec3f(0.0f, 0.0f, 0.0f);
    if (!zeroAxis && !(axis.Length() >= kShortestAxis))
      return false;
    const twQuat4d q = QuaternionFromAxisAngle(axis, double(record->angle) * kRadiansPerDegree);
    rotation = twQuat4f(float(q.x), float(q.y), float(q.z), float(q.w));
    record->rotation = rotation;
  }
  const twMat4f R = QuaternionToMatrix(rotation);
  // About the pivot: to it, turn, back.
  const twMat4f L = TranslationMat4f(pivot) * R * TranslationMat4f(-pivot);

  const int mode = operation == kAllMeshesOperation ? 0 : 1;
  const int kind = record->targetKind;
  if (record->rotateGeometry) {
    if (operation == kOneObjectOperation) {
      const twXformf turn = ToXformf(L);
      reference->SetTransform(key, turn.m);
      reference->ApplyTransform(key, true);
    }
    else {
      theMeshRotateFunc turn(key, L);
      meshes->ApplyMeshFunc(&turn, mode, kind, nullptr, 1);
    }
  }
  if (record->rotateFrame) {
    if (operation == kOneObjectOperation) {
      theMeshRotateFrameFunc::RotateFrame(*reference, key, rotation);
    }
    else {
      theMeshRotateFrameFunc turn(key, rotation);
      meshes->ApplyMeshFunc(&turn, mode, kind, nullptr, 1);
    }
  }
  if (record->rotateCentre) {
    // The centre goes where the geometry went: the same turn about the
    // same pivot.
    if (operation == kOneObjectOperation) {
      theMeshRotatePivotFunc::MoveCentre(*reference, key, L);
    }
    else {
      theMeshRotatePivotFunc move(key, L);
      meshes->ApplyMeshFunc(&move, mode, kind, nullptr, 1);
    }
  }
  return true;
}
