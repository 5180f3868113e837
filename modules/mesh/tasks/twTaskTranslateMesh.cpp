/*
 * Moves geometry by an offset, updates the stored centre of a reference object, or does both.
 * Operation 2 shifts vertices directly and returns early. Operations 0 and 1 first pick a
 * reference object, the active one or the mesh named in the record, then turn the record's offset
 * into a world offset through a frame, and only then move the meshes and set the centre. The
 * centre is read before the move, because the offset to a target position is measured from it.
 */
#include "twTaskTranslateMesh.h"

#include "theAddMeshXformFunc.h"
#include "theApplyMeshXformFunc.h"
#include "theMeshTranslateFunc.h"
#include "twApp.h"
#include "twAttributeIds.h"
#include "twBox.h"
#include "twComplexObject.h"
#include "twMat4.h"
#include "twMeshTaskCodes.h"
#include "twMeshTaskServices.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCopy.h"
#include "twTaskDataTranslateMesh.h"
#include "twTriMesh.h"
#include "twWalkModes.h"

#include <list>

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataTranslateMesh g_translateMeshDefaults;

using twElementWalk::kUnlockedVerticesOfSelectedFaces;
using twMeshTask::kFrameKeyFlag;
using twMeshWalk::kSelectedMeshes;
using twVertexAttr::kPositions;

constexpr int kMoveSelectedMeshesOperation = 0;
constexpr int kOneMeshOperation = 1;
constexpr int kVertexMoveOperation = 2;

constexpr int kFrameOfObject = 0;
constexpr int kFrameInRecord = 2;

// The offset with the locked axis dropped (1 z, 2 x, 3 y).
twVec3f LockedOffset(const twTaskDataTranslateMesh& record)
{
  twVec3f offset = record.offset;
  // With axisLock 1 an offset of (2, 3, 4) becomes (2, 3, 0); values outside 1 to 3 leave it
  // whole.
  switch (record.axisLock) {
    case 1:
      offset.z = 0.0f;
      break;
    case 2:
      offset.x = 0.0f;
      break;
    case 3:
      offset.y = 0.0f;
      break;
    default:
      break;
  }
  return offset;
}

}  // namespace

twTaskData* twTaskTranslateMesh::CreateTaskData()
{
  auto* record = new twTaskDataTranslateMesh;
  CopyTaskData(&g_translateMeshDefaults, record);
  return record;
}

twTaskData* twTaskTranslateMesh::GetDefaultTaskData() { return &g_translateMeshDefaults; }

void twTaskTranslateMesh::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataTranslateMesh>(source, destination);
}

bool twTaskTranslateMesh::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataTranslateMesh*>(data);
  twApp* app = GetApp();
  if (!record || !app)
    return false;
  twSurfaceMgr* meshes = twMeshTaskServices::Meshes(app);
  if (!meshes)
    return false;
  meshes->SetTraversalFilter(true, true, false);
  const int key = app->GetLongFlag(kFrameKeyFlag);
  const int operation = record->opCode;

  if (operation == kVertexMoveOperation) {
    // The offset is taken as it stands, in world coordinates.
    theMeshTranslateFunc move(kPositions, LockedOffset(*record));
    meshes->ApplyPointFunc(&move, kUnlockedVerticesOfSelectedFaces, 0, record->targetKind, nullptr, 1);
    return true;
  }

  twComplexObject* reference = nullptr;
  twTriMesh* referenceMesh = nullptr;
  if (operation == kMoveSelectedMeshesOperation) {
    if (!twMeshTaskServices::HasSelection(*meshes))
      return false;
    // The active object supplies the frame and the centre for the whole selection, so all selected
    // meshes move by the same offset.
    reference = dynamic_cast<twComplexObject*>(meshes->GetObject(meshes->GetActiveObjectIndex()));
  }
  else if (operation == kOneMeshOperation) {
    referenceMesh = meshes->GetMesh(record->objectIndex);
    reference = referenceMesh;
  }
  else {
    return false;
  }
  if (!reference)
    return false;

  // A frameSource other than these two leaves the frame as its default constructor made it.
  twXformf frame;
  if (record->frameSource == kFrameOfObject)
    reference->GetMatrix(frame.m, key);
  else if (record->frameSource == kFrameInRecord)
    frame = record->frame;
  const twMat4f F = ToMat4f(frame);

  twVec3f centre;
  reference->GetVector(centre, key);
  twVec3f target;
  twVec3f offset;
  // For a position, the offset is a point in the frame: a frame shifted by (10, 0, 0) takes (1, 0,
  // 0) to the target (11, 0, 0), and a centre at (4, 0, 0) gives a move of (7, 0, 0). Otherwise it
  // is a direction, which the frame's shift does not affect.
  if (record->toPosition) {
    target = TransformPointGuarded(F, record->offset);
    offset = target - centre;
  }
  else {
    offset = TransformVectorMat4f(F, record->offset);
  }

  app->SetProgressRange(100);
  meshes->SetProgressRange(true, 0, 100);

  const twVec3f still(0.0f, 0.0f, 0.0f);
  if (record->moveGeometry && !(offset == still)) {
    theAddMeshXformFunc compose(key, ToXformf(TranslationMat4f(offset)));
    theApplyMeshXformFunc apply(key);
    if (operation == kMoveSelectedMeshesOperation) {
      // The translation has to be added to the transforms before the second walk applies them.
      meshes->ApplyMeshFunc(&compose, kSelectedMeshes, record->targetKind, nullptr, 1);
      meshes->ApplyMeshFunc(&apply, kSelectedMeshes, record->targetKind, nullptr, 1);
    }
    else {
      // No walk runs for a single mesh, so the functors' mesh field must be set by hand before
      // Apply.
      compose.mesh = referenceMesh;
      compose.Apply(record->objectIndex);
      apply.mesh = referenceMesh;
      apply.Apply(record->objectIndex);
    }
  }

  // Independent of moveGeometry, so the centre can change while the geometry stays. It comes after
  // the move so that a centre taken from the box reflects the new positions.
  if (record->updateCentre) {
    if (record->centreFromBox) {
      twBox3f box;
      reference->GetBoundingBox(box, 0);
      // An object without points has no centre to take.
      if (!box.IsEmpty())
        reference->SetVector(key, box.GetCenter());
    }
    else if (!record->toPosition) {
      reference->SetVector(key, centre + offset);
    }
    else {
      reference->SetVector(key, target);
    }
  }

  meshes->SetProgressRange(false, 0, 0);
  app->EndProgress();
  return true;
}
