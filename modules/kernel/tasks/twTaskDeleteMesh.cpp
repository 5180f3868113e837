// Mesh deletion.  The face deletions hand each mesh its whole batch at once
// (one DeleteFaces per mesh, one compaction after it); whole meshes go
// through the mesh manager, which also undoes their alignment links on both
// sides.  Before a topology change the database lets markers, curves and
// constrained meshes go of the mesh, and afterwards compacts every mesh.
//
// Replacing a region (14) leans on tasks of other modules, run at once in
// this thread on records of their own: the island search and seed fill of
// the face feature selection and the Coons and Laplacian smoothing.  Their
// records are made and checked before anything changes, so a missing peer
// refuses the whole operation instead of leaving a hole half done.  The
// hole fill is optional: without it the opened holes stay selected.
//
// Every run ends by destroying the meshes that no longer have a live
// vertex, which is all the tools ask for with code 4 when they exit.

#include "twTaskDeleteMesh.h"

#include "theClearPointUserBitsFunc.h"
#include "theCollectEmptyMeshFunc.h"
#include "theSelecteHoleWithPointMarkedFunc.h"
#include "theSetPreMeshTopoChangeFunc.h"
#include "theTagFaceVertexTempBitsFunc.h"
#include "twApp.h"
#include "twViewFlags.h"
#include "twDataBaseMgr.h"
#include "twHeldTaskData.h"
#include "twDeleteFaceFunc.h"
#include "twDeleteFaceFunc2.h"
#include "twDeletePointFunc.h"
#include "twMeshWalkKinds.h"
#include "twPointSet.h"
#include "twQuickDeleteFaceFunc.h"
#include "twSurfaceMgr.h"
#include "twTaskDataDeleteMeshImpl.h"
#include "twTaskDataMeshFaceFeatureSelect.h"
#include "twTaskDataMeshHoleFill.h"
#include "twTaskDataSmoothMesh.h"
#include "twTaskRunFlags.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"
#include "twWalkModes.h"

#include <cmath>
#include <list>
#include <memory>
#include <vector>

using twTypeCode::kConstrainedMeshes;
using twTypeCode::kMeshes;

namespace {

constexpr int kFaceFeatureSelectTask = twTaskDataMeshFaceFeatureSelect::kTaskId;
constexpr int kSmoothTask = twTaskDataSmoothMesh::kTaskId;
constexpr int kHoleFillTask = twTaskDataMeshHoleFill::kTaskId;

// The vertex mark of the region being replaced.
constexpr int kMarkBit = 7;

enum DeleteOperation {
  kSelectedMeshes = 0,
  kOneMesh = 1,
  kSelectedFaces = 2,
  kFacesAroundVertices = 3,
  // Nothing but the empty meshes, which every run drops at its end.
  kEmptyMeshes = 4,
  kQuickDelete = 5,
  kSelectedConstrainedMeshes = 6,
  kConstrainedFaces = 8,
  kCropEllipse = 10,
  kCropRectangle = 12,
  kReplaceRegion = 14,
};

// Face walk modes: every live face that is not hidden; the face selection.
constexpr int kVisibleFaces = 0;
constexpr int kSelectedFaceWalk = 29;

// Face feature selection scope of one mesh (meshIndex), its modes and the
// fill and smoothing codes used by 14.
constexpr int kOneMeshScope = 2;
constexpr int kIslandSearch = 46;
constexpr int kSeedFill = 4;
constexpr int kClearSelection = 1;
constexpr int kFillSelectedHoles = 5;
constexpr int kSmoothSelectedFaces = 3;
constexpr int kCoons = 3;
constexpr int kLaplacian = 0;

// Built when the module is loaded; commands edit it in place.
twTaskDataDeleteMeshImpl g_deleteMeshDefaults;

// The application's progress bar for one run, ended however the run ends.
class ProgressScope {
public:
  explicit ProgressScope(twApp& app) : app_(app)
  {
    app_.SetProgressRange(100);
    app_.SetProgress(10);
  }
  ~ProgressScope() { app_.EndProgress(); }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

private:
  twApp& app_;
};

// The smoothing strength the user chose comes back however the
// replacement ends.
class StrengthScope {
public:
  explicit StrengthScope(twApp& app) : app_(app), saved_(app.GetFloatFlag(twViewFlag::kBrushStrength)) {}
  ~StrengthScope() { app_.SetFloatFlag(twViewFlag::kBrushStrength, saved_, true); }
  StrengthScope(const StrengthScope&) = delete;
  StrengthScope& operator=(const StrengthScope&) = delete;

private:
  twApp& app_;
  float saved_;
};

}  // namespace

// --- The plane region ---------------------------------------------------------------------------

bool twTaskDeleteMesh::theFaceSelectOnPlaneFunc::Inside(const twVec3f& p) const
{
  return mode_ == 1 ? plane_.InsideEllipse(p) : plane_.InsideRect(p);
}

void twTaskDeleteMesh::theFaceSelectOnPlaneFunc::Apply(int face)
{
  if (!mesh || !vertexSet || !faceSet)
    return;
  const int* t = faceSet->GetFaceVertices(face);
  for (int k = 0; k < 3; ++k)
    if (Inside(*vertexSet->GetPoint(t[k])))
      return;
  outside_[mesh->GetIndex()].insert(face);
}

// --- Records ------------------------------------------------------------------------------------

twTaskData* twTaskDeleteMesh::CreateTaskData()
{
  auto* record = new twTaskDataDeleteMeshImpl;
  CopyTaskData(&g_deleteMeshDefaults, record);
  return record;
}

twTaskData* twTaskDeleteMesh::GetDefaultTaskData() { return &g_deleteMeshDefaults; }

void twTaskDeleteMesh::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  const auto* from = dynamic_cast<const twTaskDataDeleteMesh*>(source);
  auto* to = dynamic_cast<twTaskDataDeleteMesh*>(destination);
  if (!from || !to || from == to)
    return;
  // The header assignment leaves the reference count and the operation code.
  static_cast<twTaskData&>(*to) = *from;
  to->opCode = from->opCode;
  to->meshIndex = from->meshIndex;
  to->plane = from->plane;
  to->compactAfterDelete = from->compactAfterDelete;
}

// --- Execute ------------------------------------------------------------------------------------

bool twTaskDeleteMesh::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataDeleteMeshImpl*>(data);
  twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  if (!record || !meshes)
    return false;
  bool result = false;
  try {
    ProgressScope progress(*app_);
    meshes->SetTraversalFilter(true, false, false);
    try {
      result = RunOperation(*record, *database, *meshes);
    } catch (...) {
      result = false;
    }
    // Whatever the operation did or failed to do, empty meshes go.
    const size_t destroyed = DestroyEmptyMeshes(*meshes);
    // Every tool runs this as it is left: with no empty mesh there was
    // nothing to do, and the drawings kept of the meshes stay valid.
    if (record->opCode == kEmptyMeshes && destroyed == 0)
      twTaskRunFlag::SetChangedNothing(*record);
    meshes->SetProgressRange(false, 0, 0);
  } catch (...) {
    return false;
  }
  return result;
}

bool twTaskDeleteMesh::RunOperation(twTaskDataDeleteMeshImpl& record, twDataBaseMgr& database, twSurfaceMgr& meshes)
{
  switch (record.opCode) {
    case kSelectedMeshes:
      DeleteSelectedMeshes(database, meshes);
      return true;
    case kOneMesh:
      DeleteMesh(record.meshIndex, database, meshes);
      return true;
    case kSelectedFaces:
      return DeleteSelectedFaces(record, database, meshes);
    case kFacesAroundVertices: {
      twDeletePointFunc remove;
      meshes.ApplyMeshFunc(&remove, twMeshWalk::kEveryMesh, kMeshes, nullptr, 1);
      return true;
    }
    case kQuickDelete: {
      meshes.SetProgressRange(true, 11, 100);
      twQuickDeleteFaceFunc remove;
      meshes.ApplyMeshFunc(&remove, twMeshWalk::kEveryMesh, kMeshes, nullptr, 1);
      return true;
    }
    case kSelectedConstrainedMeshes:
      DeleteSelectedConstrainedMeshes(meshes);
      return true;
    case kConstrainedFaces: {
      // Constrained meshes stand on others; nothing stands on them.
      meshes.SetProgressRange(true, 11, 100);
      twDeleteFaceFunc remove(record.compactAfterDelete);
      meshes.ApplyMeshFunc(&remove, twMeshWalk::kEveryMesh, kConstrainedMeshes, nullptr, 1);
      return true;
    }
    case kCropEllipse:
      return Crop(record, 1, meshes);
    case kCropRectangle:
      return Crop(record, 0, meshes);
    case kReplaceRegion:
      return ReplaceRegion(record, database, meshes);
    default:
      return false;
  }
}

bool twTaskDeleteMesh::KeepInTrash() { return !app_->GetBooleanFlag(kDestroyFlag); }

void twTaskDeleteMesh::DeleteSelectedMeshes(twDataBaseMgr& database, twSurfaceMgr& meshes)
{
  meshes.SetTraversalFilter(true, true, false);
  const bool keep = KeepInTrash();
  theSetPreMeshTopoChangeFunc prepare;
  meshes.ApplyMeshFunc(&prepare, twMeshWalk::kSelectedMeshes, kMeshes, nullptr, 1);

  // A copy: every deletion takes its mesh off the list being walked.
  const std::list<int> selected = *meshes.GetSelectionList();
  const float step = selected.empty() ? 0.0f : 90.0f / static_cast<float>(selected.size());
  int progress = 10;
  for (const int index : selected) {
    twTriMesh* mesh = meshes.GetMesh(index);
    if (!mesh || mesh->GetTypeCode() != static_cast<uint32_t>(kMeshes))
      continue;
    // The manager undoes the alignment links on both sides before the mesh
    // leaves: its partners forget it and lose their ordered index lists.
    meshes.DeleteObject(index, keep);
    progress = static_cast<int>(static_cast<float>(progress) + step);
    app_->SetProgress(progress);
  }
  database.PackMeshes(-1);
}

void twTaskDeleteMesh::DeleteMesh(int index, twDataBaseMgr& database, twSurfaceMgr& meshes)
{
  const bool keep = KeepInTrash();
  twTriMesh* mesh = meshes.GetMesh(index);
  if (!mesh)
    return;
  database.PrepareTopologyChange(index);
  const uint32_t kind = mesh->GetTypeCode();
  if (kind == static_cast<uint32_t>(kMeshes) || kind == static_cast<uint32_t>(kConstrainedMeshes))
    meshes.DeleteObject(index, keep);
  database.PackMeshes(-1);
}

bool twTaskDeleteMesh::DeleteSelectedFaces(const twTaskDataDeleteMeshImpl& record, twDataBaseMgr& database,
                                           twSurfaceMgr& meshes)
{
  const std::vector<int> kinds = twMeshWalkKinds(static_cast<uint32_t>(record.targetKind));
  meshes.SetTraversalFilter(true, true, false);
  theSetPreMeshTopoChangeFunc prepare;
  for (const int kind : kinds)
    meshes.ApplyMeshFunc(&prepare, twMeshWalk::kMeshesWithSelectedFaces, kind, nullptr, 1);
  // Preparing an edit sets a filter of its own (it detaches constrained
  // meshes); hidden meshes must keep their selected faces all the same.
  meshes.SetTraversalFilter(true, true, false);
  meshes.SetProgressRange(true, 11, 100);
  twDeleteFaceFunc remove(record.compactAfterDelete);
  for (const int kind : kinds)
    meshes.ApplyMeshFunc(&remove, twMeshWalk::kEveryMesh, kind, nullptr, 1);
  database.PackMeshes(-1);
  return true;
}

void twTaskDeleteMesh::DeleteSelectedConstrainedMeshes(twSurfaceMgr& meshes)
{
  meshes.SetTraversalFilter(true, false, false);
  const std::list<int> selected = *meshes.GetSelectionList();
  for (const int index : selected) {
    twTriMesh* mesh = meshes.GetMesh(index);
    if (mesh && mesh->GetTypeCode() == static_cast<uint32_t>(kConstrainedMeshes))
      meshes.DeleteObject(index, false);
  }
}

namespace {

bool Finite(const twVec3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A region no point can be inside (extents not numbers, or crossed) would
// crop every face away; an ellipse is scaled by its positive half-axes.
bool IsSoundRegion(const twPlane3f& plane, int mode)
{
  const float extents[4] = {plane.umin, plane.umax, plane.vmin, plane.vmax};
  for (const float e : extents)
    if (!std::isfinite(e))
      return false;
  if (!Finite(plane.origin) || !Finite(plane.uAxis) || !Finite(plane.vAxis) || !Finite(plane.normal))
    return false;
  if (plane.umin > plane.umax || plane.vmin > plane.vmax)
    return false;
  return mode != 1 || (plane.umax > 0.0f && plane.vmax > 0.0f);
}

}  // namespace

bool twTaskDeleteMesh::Crop(const twTaskDataDeleteMeshImpl& record, int mode, twSurfaceMgr& meshes)
{
  if (!IsSoundRegion(record.plane, mode))
    return false;
  // Every face is judged before any mesh changes.
  theFaceSelectOnPlaneFunc select(record.plane, mode);
  meshes.SetTraversalFilter(true, true, false);
  meshes.SetProgressRange(true, 11, 50);
  meshes.ApplyFaceFunc(&select, kVisibleFaces, 0, kMeshes, nullptr, 1);
  twDeleteFaceFunc2 remove(select.Outside(), true);
  meshes.SetProgressRange(true, 51, 100);
  meshes.ApplyMeshFunc(&remove, twMeshWalk::kEveryMesh, kMeshes, nullptr, 1);
  return true;
}

bool twTaskDeleteMesh::ReplaceRegion(twTaskDataDeleteMeshImpl& record, twDataBaseMgr& database, twSurfaceMgr& meshes)
{
  twTaskMgr* tasks = app_->GetTaskMgr();
  if (!tasks)
    return false;
  const twHeldTaskData selectRecord(tasks, kFaceFeatureSelectTask);
  const twHeldTaskData smoothRecord(tasks, kSmoothTask);
  const twHeldTaskData fillRecord(tasks, kHoleFillTask);
  auto* select = selectRecord.As<twTaskDataMeshFaceFeatureSelect>();
  auto* smooth = smoothRecord.As<twTaskDataSmoothMesh>();
  auto* fill = fillRecord.As<twTaskDataMeshHoleFill>();
  // Without the selection or the smoothing the region would be cut out and
  // left open: refused before anything changes.
  if (!select || !smooth)
    return false;

  theClearPointUserBitsFunc clearMarks(kMarkBit);
  meshes.ApplyMeshFunc(&clearMarks, twMeshWalk::kEveryMesh, kMeshes, nullptr, 1);
  theTagFaceVertexTempBitsFunc mark(kMarkBit);
  meshes.ApplyFaceFunc(&mark, kSelectedFaceWalk, 0, kMeshes, nullptr, 1);

  // The meshes the cut is about to edit, under the filter and kinds of the
  // cut itself: once their selected faces are gone nothing tells them from
  // the rest.
  theCollectMeshIndexFunc cut;
  meshes.SetTraversalFilter(true, true, false);
  for (const int kind : twMeshWalkKinds(static_cast<uint32_t>(record.targetKind)))
    meshes.ApplyMeshFunc(&cut, twMeshWalk::kMeshesWithSelectedFaces, kind, nullptr, 1);

  DeleteSelectedFaces(record, database, meshes);
  // The small pieces the cut left behind go too, searched in the cut
  // meshes alone: every other mesh keeps its own small pieces.
  const int scope = select->opCode;
  select->selectionMode = kIslandSearch;
  select->opCode = kOneMeshScope;
  for (const int index : cut.Indices()) {
    select->meshIndex = index;
    tasks->RunTaskDirect(kFaceFeatureSelectTask, select);
  }
  select->opCode = scope;
  const bool result = DeleteSelectedFaces(record, database, meshes);

  theSelecteHoleWithPointMarkedFunc selectHoles(kMarkBit);
  meshes.ApplyHoleFunc(&selectHoles, twElementWalk::kEveryHole, kMeshes, nullptr, 1);
  if (fill) {
    fill->opCode = kFillSelectedHoles;
    tasks->RunTaskDirect(kHoleFillTask, fill);
  }

  // The patches are selected: grow into one ring and smooth them in.
  select->selectionMode = kSeedFill;
  select->threshold = 1.0f;
  tasks->RunTaskDirect(kFaceFeatureSelectTask, select);
  {
    const StrengthScope strength(*app_);
    smooth->opCode = kSmoothSelectedFaces;
    smooth->smoothedQuantity = 0;
    smooth->weighted = false;
    app_->SetFloatFlag(twViewFlag::kBrushStrength, 1.0f, true);
    smooth->positionMethod = kCoons;
    smooth->iterationCount = 3;
    tasks->RunTaskDirect(kSmoothTask, smooth);
    app_->SetFloatFlag(twViewFlag::kBrushStrength, 0.5f, true);
    smooth->positionMethod = kLaplacian;
    smooth->iterationCount = 1;
    tasks->RunTaskDirect(kSmoothTask, smooth);
  }
  select->selectionMode = kClearSelection;
  tasks->RunTaskDirect(kFaceFeatureSelectTask, select);
  return result;
}

size_t twTaskDeleteMesh::DestroyEmptyMeshes(twSurfaceMgr& meshes)
{
  theCollectEmptyMeshFunc collect;
  meshes.ApplyMeshFunc(&collect, twMeshWalk::kEveryMesh, kMeshes, nullptr, 1);
  for (const int index : collect.Collected())
    meshes.DeleteObject(index, false);
  return collect.Collected().size();
}
