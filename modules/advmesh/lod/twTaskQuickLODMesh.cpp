/*
 * Builds a chain of control meshes from one mesh by filling the records of other tasks and running
 * them in turn in the calling thread. Execute picks stages by operation code: BuildBase makes the
 * base control mesh, BuildLevels subdivides and relaxes it, and BuildPatchSurfaces lays the grid
 * over the finished chain. Steps pass their results on through the surface manager's selection and
 * primary/secondary tags, so the order of selecting, tagging and deleting matters. Execute cleans
 * up after the stages, which lets any of them return early.
 */
#include "twTaskQuickLODMesh.h"

#include "theCreateAuxPositionFunc.h"
#include "theRemovePointAttributeFunc.h"
#include "theRestoreFromAuxPositionFunc.h"
#include "theSetIndexedGridFunc.h"
#include "twApp.h"
#include "twCompSurfaceMgr.h"
#include "twDataBaseMgr.h"
#include "twHeldTaskData.h"
#include "twIndexedGridImpl.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCMeshMorph.h"
#include "twTaskDataCopy.h"
#include "twTaskDataCopyMesh.h"
#include "twTaskDataDecimateMesh.h"
#include "twTaskDecimateMesh.h"
#include "twTaskDataDeleteMesh.h"
#include "twTaskDataMeshQuadEditor.h"
#include "twTaskDataMeshSelection.h"
#include "twTaskDataQuickSurface.h"
#include "twTaskDataSmoothMesh.h"
#include "twTaskDataSubdivideMesh.h"
#include "twTaskDataSyncLODMesh.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <list>
#include <set>

namespace twTaskQuickLODMeshDetail {

// Built when the module is loaded; the option commands edit it in place.
twTaskDataQuickSurface g_quickDefaults;

constexpr int kMeshes = 0x12000000;
constexpr int kControlMeshes = 0x1A000000;
constexpr int kAuxPositions = 28;
// This flag belongs to the application, not to a record, so a value set for one relaxation stays
// in force until the next one sets it or Execute puts the old one back.
constexpr int kRelaxWeightFlag = 0x44000;
constexpr int kSelectAll = 13;
constexpr int kInvertSelection = 17;
constexpr int kSmoothSelected = 1;
// The point average serves only the first final pass; the base, the level relaxations and the
// second final pass use the area average.
constexpr int kPointAverage = 5;
constexpr int kAreaAverage = 6;

// One progress line of the pipeline on standard output.
[[gnu::format(printf, 1, 2)]] void Step(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  // Flushed so that the line is out before the step it announces starts, even when standard output
  // is buffered.
  std::fflush(stdout);
}

// Runs another task on a fresh record of its own class, in this thread,
// after the caller filled it.  False when no module offers the task (the
// step is skipped) or the record is of another class.
template <class Record, class Fill>
bool RunInner(twTaskMgr* tasks, int taskId, Fill fill)
{
  twHeldTaskData held(tasks, taskId);
  auto* record = held.As<Record>();
  if (!record)
    return false;
  // The fill runs only once a record exists, so a side effect placed in it, such as setting the
  // relaxation weight, happens only if the task is about to run.
  fill(*record);
  tasks->RunTaskDirect(taskId, record);
  return true;
}

size_t SelectionCount(twSurfaceMgr* meshes)
{
  const std::list<int>* selection = meshes->GetSelectionList();
  return selection ? selection->size() : 0;
}

// Gives -1 for an empty selection and for two or more meshes alike, so callers can treat -1 as "no
// single mesh".
int SoleSelected(twSurfaceMgr* meshes)
{
  const std::list<int>* selection = meshes->GetSelectionList();
  return selection && selection->size() == 1 ? selection->front() : -1;
}

}  // namespace twTaskQuickLODMeshDetail

// New records start from the shared defaults as they stand now, so earlier option edits carry
// over; the caller receives a separate heap record.
twTaskData* twTaskQuickLODMesh::CreateTaskData()
{
  auto* record = new twTaskDataQuickSurface;
  CopyTaskData(&twTaskQuickLODMeshDetail::g_quickDefaults, record);
  return record;
}

// Hands out the shared record itself, not a copy: a change made through it shows up in records
// created later.
twTaskData* twTaskQuickLODMesh::GetDefaultTaskData() { return &twTaskQuickLODMeshDetail::g_quickDefaults; }

void twTaskQuickLODMesh::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataQuickSurface>(source, destination);
}

// Integer halving, then the limits: 150 gives 75 and is raised to 100, 1001 gives 500, and 5000
// gives 2500 and is cut to 1000.
int twTaskQuickLODMesh::ProxyFaceCount(int resolution) { return std::clamp(resolution / 2, 100, 1000); }

bool twTaskQuickLODMesh::Execute(twTaskData* data)
{
  using namespace twTaskQuickLODMeshDetail;
  // Record and managers are checked before anything is changed, so a refusal here leaves nothing
  // to undo and no progress range open.
  auto* record = dynamic_cast<twTaskDataQuickSurface*>(data);
  twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  if (!record || !meshes || !app_->GetTaskMgr())
    return false;
  // Operation 2 is exempt from the level check below because BuildBase never reads numLevels.
  const int op = record->opCode;
  // Levels and grids need at least the base level.
  if (op != 2 && record->numLevels < 1)
    return false;

  app_->SetProgressRange(100);
  // Read before any stage runs, since both the base and the level relaxations overwrite the flag.
  const float relaxWeight = app_->GetFloatFlag(kRelaxWeightFlag);
  Run run;
  bool result = false;
  int base = -1;
  switch (op) {
  case 0:
    BuildBase(*record, &base, false, run);
    BuildLevels(*record, base);
    result = BuildPatchSurfaces(*record);
    break;
  case 1:
    BuildBase(*record, &base, false, run);
    result = BuildLevels(*record, base);
    break;
  case 2: result = BuildBase(*record, &base, true, run); break;
  // The -1 tells BuildLevels to start from the mesh the user has selected.
  case 3: result = BuildLevels(*record, -1); break;
  case 4: result = BuildPatchSurfaces(*record); break;
  default: break;
  }
  // Runs after every operation. It does nothing when no backup was made in this run or when a
  // stage has already removed the attribute.
  RestoreInput(run);
  if (app_->GetFloatFlag(kRelaxWeightFlag) != relaxWeight)
    app_->SetFloatFlag(kRelaxWeightFlag, relaxWeight, true);
  app_->EndProgress();
  return result;
}

// Refills the caller's record, runs the selection task and reports the size of the whole resulting
// selection. Callers compare it with 1, so finding no mesh and finding several both stop the
// pipeline.
int twTaskQuickLODMesh::Select(twTaskDataMeshSelection& selection, int kind, int operation)
{
  twSurfaceMgr* meshes = app_->GetDataBaseMgr()->GetSurfaceMgr();
  selection.targetKind = kind;
  selection.opCode = operation;
  app_->GetTaskMgr()->RunTaskDirect(twTaskDataMeshSelection::kTaskId, &selection);
  return int(twTaskQuickLODMeshDetail::SelectionCount(meshes));
}

// Smooths the input, copies it, reduces the copy to a quad proxy, makes a control mesh from proxy
// and input, and subdivides that once. *base is written only after exactly one control mesh has
// been found; until then it keeps the caller's value.
bool twTaskQuickLODMesh::BuildBase(const twTaskDataQuickSurface& r, int* base, bool restore, Run& run)
{
  using namespace twTaskQuickLODMeshDetail;
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  twSurfaceMgr* meshes = database->GetSurfaceMgr();
  twTaskMgr* tasks = app_->GetTaskMgr();
  meshes->SetTraversalFilter(true, true, false);
  twHeldTaskData selectionRecord(tasks, twTaskDataMeshSelection::kTaskId);
  auto* selection = selectionRecord.As<twTaskDataMeshSelection>();
  if (!selection)
    return false;

  Step("step 0: Select all meshes\n");
  // Anything but exactly one mesh leaves the input undefined, so the run ends here, before a
  // position has moved.
  if (Select(*selection, kMeshes, kSelectAll) != 1)
    return false;
  const int input = SoleSelected(meshes);

  Step("step 1: Backup position\n");
  // The backup has to come before step 2, which moves the vertices.
  theCreateAuxPositionFunc backup(kAuxPositions);
  meshes->ApplyMeshFunc(&backup, 1, kMeshes, nullptr, 1);
  // Recorded only once the backup has been requested; an earlier return leaves -1, and
  // RestoreInput then has nothing to do.
  run.input = input;

  Step("step 2: Smooth mesh %d loops\n", r.iniLoop);
  RunInner<twTaskDataSmoothMesh>(tasks, twTaskDataSmoothMesh::kTaskId, [&](twTaskDataSmoothMesh& s) {
    s.targetKind = kMeshes;
    s.opCode = kSmoothSelected;
    s.smoothedQuantity = 0;
    s.positionMethod = 0;
    s.iterationCount = r.iniLoop;
    s.useBackup = false;
    s.weighted = false;
  });

  Step("step 3: Duplicate mesh\n");
  RunInner<twTaskDataCopyMesh>(tasks, twTaskDataCopyMesh::kTaskId, [&](twTaskDataCopyMesh& c) {
    c.targetKind = kMeshes;
    c.opCode = 0;
    c.selectionMode = 0;
  });

  Step("step 4: Inverse select to select the copied mesh\n");
  // Inverting works because the input is still the one selected mesh: with input 4 selected and
  // copy 9 not, 9 alone remains. If the copy step was skipped, the selection ends up empty and the
  // run stops.
  if (Select(*selection, kMeshes, kInvertSelection) != 1)
    return false;
  const int proxy = SoleSelected(meshes);
  // Applied while the copy is the selection, so the input keeps the attribute that the later
  // restore needs.
  theRemovePointAttributeFunc dropBackup(kAuxPositions);
  meshes->ApplyMeshFunc(&dropBackup, 1, kMeshes, nullptr, 1);

  Step("step 5a: Compute proxy mesh size\n");
  const int faces = ProxyFaceCount(r.resolution);
  Step("step 5b: Decimate mesh to create proxy mesh with %d triangles\n", faces);
  RunInner<twTaskDataDecimateMesh>(tasks, twTaskDecimateMesh::kTaskId, [&](twTaskDataDecimateMesh& d) {
    d.targetKind = kMeshes;
    d.opCode = 0;
    d.scope = 1;
    d.method = 13;
    d.faceCount = faces;
  });

  Step("step 6: Reselect proxy mesh\n");
  // Uses the index remembered from step 4, so the proxy is selected for the quad step whatever
  // decimation did to the selection.
  meshes->SelectObject(proxy, true);

  Step("step 7: Create quad from triangles\n");
  RunInner<twTaskDataMeshQuadEditor>(tasks, twTaskDataMeshQuadEditor::kTaskId, [&](twTaskDataMeshQuadEditor& q) {
    q.targetKind = kMeshes;
    q.opCode = 0;
    q.scope = 0;
  });

  Step("step 8: Create cmesh\n");
  Step("step 8a: Tag source %d and target for cmesh\n", proxy);
  // The morph record below is given no mesh indices; the two meshes are named by these tags, proxy
  // as primary and input as secondary, so they must be set first.
  meshes->SetPrimaryMeshIndex(proxy);
  meshes->SetSecondaryMeshIndex(input);
  Step("step 8b: Create Cmesh\n");
  RunInner<twTaskDataCMeshMorph>(tasks, twTaskDataCMeshMorph::kTaskId, [&](twTaskDataCMeshMorph& m) {
    m.targetKind = kMeshes;
    m.opCode = 1;
    m.operation = 9;
  });

  // The selection is emptied first so that the delete step meets only the proxy and not the input.
  // The proxy can go only now, after the control mesh has been made from it.
  meshes->ClearSelection();
  meshes->SelectObject(proxy, true);
  Step("step 8d: Delete proxy mesh\n");
  RunInner<twTaskDataDeleteMesh>(tasks, twTaskDataDeleteMesh::kTaskId, [&](twTaskDataDeleteMesh& d) {
    d.targetKind = kMeshes;
    d.opCode = 0;
  });

  Step("step 9: Create Level 0 LOD mesh\n");
  Step("step 9a: Selecte proxy cmesh\n");
  // A control mesh already in view from earlier work would make the count 2 and end the run here.
  if (Select(*selection, kControlMeshes, kSelectAll) != 1)
    return false;
  *base = SoleSelected(meshes);

  Step("step 9b: SubD to create level 0 LOD quad mesh, do not make copy\n");
  const bool subdivided =
      RunInner<twTaskDataSubdivideMesh>(tasks, twTaskDataSubdivideMesh::kTaskId, [&](twTaskDataSubdivideMesh& s) {
        s.targetKind = kControlMeshes;
        s.opCode = 1;
        // No lower level is kept, so the index stored in *base just above goes on naming the level
        // 0 mesh.
        s.keepLowerLevel = false;
        s.scheme = 0;
      });
  if (!subdivided)
    return false;

  if (r.loop[0] != 0) {
    const bool relaxed =
        RunInner<twTaskDataSmoothMesh>(tasks, twTaskDataSmoothMesh::kTaskId, [&](twTaskDataSmoothMesh& s) {
          s.targetKind = kControlMeshes;
          s.opCode = kSmoothSelected;
          s.smoothedQuantity = 0;
          s.positionMethod = kAreaAverage;
          s.iterationCount = r.loop[0];
          s.weighted = false;
          s.preserveVolume = false;
          Step("step 10: Relax SubD base level @80\n");
          app_->SetFloatFlag(kRelaxWeightFlag, 0.8f, true);
        });
    if (!relaxed)
      return false;
  }

  // Only operation 2 restores here; for operations 0 and 1 the input stays smoothed until
  // BuildLevels reaches step 11.
  if (restore) {
    Step("Final: Restore original position\n");
    RestoreVisibleMeshes();
    database->UpdateManagers(0);
  }
  return true;
}

bool twTaskQuickLODMesh::BuildLevels(const twTaskDataQuickSurface& r, int base)
{
  using namespace twTaskQuickLODMeshDetail;
  twSurfaceMgr* meshes = app_->GetDataBaseMgr()->GetSurfaceMgr();
  twTaskMgr* tasks = app_->GetTaskMgr();
  meshes->SetTraversalFilter(true, true, false);
  twHeldTaskData selectionRecord(tasks, twTaskDataMeshSelection::kTaskId);
  twHeldTaskData subdivideRecord(tasks, twTaskDataSubdivideMesh::kTaskId);
  twHeldTaskData smoothRecord(tasks, twTaskDataSmoothMesh::kTaskId);
  auto* selection = selectionRecord.As<twTaskDataMeshSelection>();
  auto* subdivide = subdivideRecord.As<twTaskDataSubdivideMesh>();
  auto* smooth = smoothRecord.As<twTaskDataSmoothMesh>();
  // All three records are required up front, so a missing task is noticed before the selection is
  // touched.
  if (!selection || !subdivide || !smooth)
    return false;
  selection->targetKind = subdivide->targetKind = smooth->targetKind = kControlMeshes;

  // The selection must be read before it is cleared below.
  if (base == -1)
    base = SoleSelected(meshes);
  if (base == -1)
    return false;
  Step("step 9c: Select level 0 cmesh\n");
  meshes->ClearSelection();
  meshes->SelectObject(base, true);

  // Sets every field it relies on at each call, because one smoothing record is shared by all the
  // passes.
  auto relax = [&](int loops, int method, float weight) {
    smooth->opCode = kSmoothSelected;
    smooth->smoothedQuantity = 0;
    smooth->positionMethod = method;
    smooth->iterationCount = loops;
    smooth->weighted = false;
    smooth->preserveVolume = false;
    app_->SetFloatFlag(kRelaxWeightFlag, weight, true);
    tasks->RunTaskDirect(twTaskDataSmoothMesh::kTaskId, smooth);
  };

  // numLevels counts the base: with 4, levels 1, 2 and 3 are made here; with 1, the loop is
  // skipped and the base itself goes on to the final passes.
  for (int level = 1; level < r.numLevels; ++level) {
    Step("step 10a: SubD level %d\n", level);
    subdivide->opCode = 1;
    // Keeping the lower level is what makes the chain grow; the base subdivision in BuildBase does
    // the opposite.
    subdivide->keepLowerLevel = true;
    subdivide->scheme = 0;
    tasks->RunTaskDirect(twTaskDataSubdivideMesh::kTaskId, subdivide);

    Step("step 10b: SubD level %d, selecte newly create cmesh\n", level);
    meshes->ClearSelection();
    // Exactly one control mesh may answer, the newest level, because the relaxations and the next
    // subdivision work on whatever is selected here.
    if (Select(*selection, kControlMeshes, kSelectAll) != 1)
      return false;
    // The finest level is not relaxed here; finalLoop1 and finalLoop2 take care of it after step
    // 11.
    if (level == r.numLevels - 1)
      break;

    Step("step 10c: Relax SubD level %d\n", level);
    // The loop table covers levels 0 .. 9; finer levels are left as made.
    const int loops = level < twTaskDataQuickSurface::kLoopCount ? r.loop[level] : 0;
    // Finer levels get more passes with rising weight: level 1 one, level 2 two, level 3 and up
    // three. With loop[3] = 5, level 3 gets 15 iterations in all, 5 at each weight.
    if (loops != 0) {
      Step("step 10d: Relax SubD level %d @33 %%, loop = %d\n", level, loops);
      relax(loops, kAreaAverage, 0.3333f);
      if (level > 1) {
        Step("step 10d: Relax SubD level %d @66 %%, loop = %d\n", level, loops);
        relax(loops, kAreaAverage, 0.6666f);
      }
      if (level > 2) {
        Step("step 10d: Relax SubD level %d @100 %%, loop = %d\n", level, loops);
        relax(loops, kAreaAverage, 1.0f);
      }
    }
  }

  Step("step 11: Restore original position\n");
  // Restoring comes before the final passes, so they run with the original surface in place rather
  // than the smoothed one.
  RestoreVisibleMeshes();

  Step("step 12a: Select highest resolution cmesh\n");
  meshes->ClearSelection();
  if (Select(*selection, kControlMeshes, kSelectAll) != 1)
    return false;
  if (r.finalLoop1 != 0) {
    Step("step 12b: Relax highest resolution cmesh @80%%, point average, loop = %d\n", r.finalLoop1);
    relax(r.finalLoop1, kPointAverage, 0.8f);
  }
  if (r.finalLoop2 != 0) {
    Step("step 12b: Relax highest resolution cmesh @100%%, area average, loop = %d\n", r.finalLoop2);
    relax(r.finalLoop2, kAreaAverage, 1.0f);
  }

  Step("step 13: Sync resolutions\n");
  // Comes last because it copies the finest level down the chain; a later change to that level
  // would not reach the coarser ones. The walk starts from the finest mesh, still selected from
  // step 12a.
  RunInner<twTaskDataSyncLODMesh>(tasks, twTaskDataSyncLODMesh::kTaskId, [&](twTaskDataSyncLODMesh& s) {
    s.targetKind = kControlMeshes;
    s.opCode = 0;
  });
  Step("Done!\n");
  return true;
}

bool twTaskQuickLODMesh::BuildPatchSurfaces(const twTaskDataQuickSurface& r)
{
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  twCompSurfaceMgr* surfaces = database->GetCompSurfaceMgr();
  twSurfaceMgr* meshes = database->GetSurfaceMgr();
  if (!surfaces)
    return false;
  twIndexedGridImpl grid;
  // This must match the chain's length, base included: surfaces are taken from level numLevels -
  // 1, so 4 means level 3, and a chain traced less far yields none.
  grid.SetNumLevels(r.numLevels);
  // Surfaces from an earlier run are dropped, so the manager ends up holding only those of this
  // walk.
  surfaces->Clear();
  meshes->SetTraversalFilter(true, true, false);
  // The functor keeps references to this set and to the grid, so both must outlive the walk.
  std::set<int> handled;
  theSetIndexedGridFunc lay(grid, handled, surfaces);
  meshes->ApplyMeshFunc(&lay, 1, twTaskQuickLODMeshDetail::kControlMeshes, nullptr, 1);
  return true;
}

// Takes two walks, and their order matters: removing the attribute first would discard the
// positions to be restored.
void twTaskQuickLODMesh::RestoreVisibleMeshes()
{
  using namespace twTaskQuickLODMeshDetail;
  twSurfaceMgr* meshes = app_->GetDataBaseMgr()->GetSurfaceMgr();
  theRestoreFromAuxPositionFunc restore(kAuxPositions);
  meshes->ApplyMeshFunc(&restore, 0, kMeshes, nullptr, 1);
  theRemovePointAttributeFunc remove(kAuxPositions);
  meshes->ApplyMeshFunc(&remove, 0, kMeshes, nullptr, 1);
}

void twTaskQuickLODMesh::RestoreInput(const Run& run)
{
  using namespace twTaskQuickLODMeshDetail;
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  twSurfaceMgr* meshes = database->GetSurfaceMgr();
  twTriMesh* input = run.input == -1 ? nullptr : meshes->GetMesh(run.input);
  twPointSet* vertices = input ? input->GetPointSetSlot(0) : nullptr;
  if (!vertices || !vertices->HasAttribute(kAuxPositions))
    return;
  // A run that stopped after smoothing: the input takes back its own
  // surface, and the control meshes made so far follow it.
  theRestoreFromAuxPositionFunc restore(kAuxPositions);
  // The functor is called directly rather than through a walk, so its mesh has to be set by hand.
  // This way the input is reached whether or not it is selected.
  restore.mesh = input;
  restore.Apply(run.input);
  vertices->DeleteAttribute(kAuxPositions);
  database->UpdateManagers(0);
}
