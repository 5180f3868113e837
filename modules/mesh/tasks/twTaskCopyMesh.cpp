/*
 * Copies, cuts, mirrors, shells, combines, merges and separates meshes, according to the operation
 * number and selection mode in the request record. Execute checks the request, sends it to one
 * helper, then clears scratch data and, for operations that replace their input, has the delete
 * task remove the sources. The helpers share one pattern: a vertex functor runs first, a face
 * functor follows and relies on the new vertex numbers, and topology is built last. Copies and
 * plane operations fill a new mesh, combining and merging append to an existing one, and
 * separating makes one mesh per connected piece. The record also carries the answer back: most
 * helpers write the affected mesh's index, or -1, into resultIndex.
 */
#include "twTaskCopyMesh.h"

#include "theCheckFaceAttributeAvailableFunc.h"
#include "theClearTempFieldFunc.h"
#include "theFaceCopyFunc.h"
#include "theFastClearFaceSelectionFunc.h"
#include "thePackMeshFunc.h"
#include "thePointCopyFunc.h"
#include "tw2DImageMgr.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twAttributeIds.h"
#include "twDataBaseMgr.h"
#include "twMeshTaskCodes.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twStringConv.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCopy.h"
#include "twTaskDataCopyMesh.h"
#include "twTaskDataDeleteMesh.h"
#include "twTaskDataTagEditor.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"
#include "twWalkModes.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <string>

namespace {

// Built when the module is loaded; the task command library edits it in
// place, so every later request starts from its values.
twTaskDataCopyMesh g_copyMeshDefaults;

using twTypeCode::kConstrainedMeshes;
using twTypeCode::kMeshes;
// The long flag whose value is the index handed to the analytic-surface manager's GetPlane.
constexpr int kAnalyticPlaneFlag = 0x27000;
constexpr int kTagEditorTask = 12;

// Mesh walks.
using twMeshWalk::kEveryMesh;
using twMeshWalk::kMeshesWithSelectedFaces;
using twMeshWalk::kSelectedMeshes;
// Vertex walks.
constexpr int kAllVertices = 0;
constexpr int kUsedVertices = 9;
using twElementWalk::kVerticesOfSelectedFaces;
// Face walks.
constexpr int kUsedFaces = 1;
constexpr int kVisibleFaces = 15;
using twElementWalk::kSelectedFaces;

// Point-set selectors for the vertex walks: these two address a mesh's extra texture sets A and B,
// where 0 addresses its own vertices.
constexpr unsigned kTextureSetA = 0x100;
constexpr unsigned kTextureSetB = 0x200;

// Scratch id of the copy map. CombineMeshes drops it from the destination before building
// topology; the separating code uses the same id on vertices and faces under a local name.
constexpr int kVertexMap = 12;
// Per-face scratch number of the piece a face belongs to while meshes are separated; all bits set
// means no piece.
constexpr int kIslandNumber = 14;
using twFaceAttr::kTriples;
using twVertexAttr::kPositions;
// Face attributes tied to the texture sets: NewTextureSet creates the matching one along with a
// set, and FillNewMesh looks for it to learn whether the sources have texture coordinates.
constexpr int kCornerUVA = 40;
constexpr int kCornerUVB = 41;
// NewTextureSet creates attribute A on the point set for either slot. B is only looked for on a
// source's own vertices, when that source has no extra set B.
constexpr int kUVAttributeA = 352;
constexpr int kUVAttributeB = 474;

// Distance for the weld operation, in the units of the mesh coordinates; plain combining uses 0.
constexpr float kWeldTolerance = 0.0001f;
constexpr float kShellBisectionFactor = 0.01f;

// These numbers arrive as plain integers in the record's opCode, so renumbering an entry changes
// what existing requests do. An Analytic entry is its plain counterpart plus one and differs in
// where the plane comes from. A number without an entry, such as 18, reaches the default branch of
// Execute and gives false.
enum Op {
  kCopy = 0,
  kCut = 1,
  kOffset = 2,
  kTranslate = 3,
  kCombine = 4,
  kWeld = 5,
  kSeparate = 6,
  kMergeScans = 7,
  kMirror = 16,
  kMirrorAnalytic = 17,
  kMirrorMerge = 20,
  kMirrorMergeAnalytic = 21,
  kCap = 22,
  kCapAnalytic = 23,
  kShell = 25,
  kShellAnalytic = 26,
};

// For these operations Execute replaces the record's plane with the analytic one before the helper
// runs.
bool UsesAnalyticPlane(int op)
{
  return op == kMirrorAnalytic || op == kMirrorMergeAnalytic || op == kCapAnalytic || op == kShellAnalytic;
}

// Operations whose result stands for the meshes or faces it came from.
bool ReplacesSources(int op)
{
  // Copy, offset and translate are left out, so removeSource does nothing for them. Combining and
  // merging are left out because their helpers delete the sources themselves.
  switch (op) {
    case kCut:
    case kMirror:
    case kMirrorAnalytic:
    case kMirrorMerge:
    case kMirrorMergeAnalytic:
    case kCap:
    case kCapAnalytic:
    case kShell:
    case kShellAnalytic:
      return true;
    default:
      return false;
  }
}

// The record's UTF-16 text up to its terminator, as the platform's wide
// characters.
std::wstring WideText(const char16_t* text, int units)
{
  // The bound is tested before the character, so a buffer filled to the end without a terminator
  // is read no further than its size.
  int length = 0;
  while (length < units && text[length])
    ++length;
  return twUtf16ToWide(std::u16string_view(text, static_cast<size_t>(length)));
}

// A filled mesh is given fresh frames and its box and is walked again.
void FinishMesh(twTriMesh* mesh)
{
  mesh->ResetBoundingBox();
  mesh->ResetTransforms();
  mesh->ResetMatrices();
  mesh->ResetVectors();
  // Counterpart of the SetFlag0(false, false) in PrepareNewMesh and MergeTwoMeshes; without it the
  // mesh would stay out of walks that filter on flag 0.
  mesh->SetFlag0(true, false);
  mesh->SetTraversalProgress(false, 0, 0);
}

// A new mesh that received no vertex goes (result -1); one that did gets
// its topology and is finished (result its index).  The walks' progress
// ends either way.
void KeepOrDropNewMesh(twSurfaceMgr* meshes, twTriMesh* mesh, int index, twTaskDataCopyMesh& record, int topologyMode,
                       int progressFrom, bool shrink)
{
  // Vertices decide, not faces: a mesh that received points but no triangle is kept.
  if (mesh->GetPointSetSlot(0)->GetNumLiveElements() == 0) {
    meshes->DeleteObject(index, false);
    record.resultIndex = -1;
  } else {
    // Topology takes the rest of the progress bar, from progressFrom up to 100. It has to wait
    // until the faces are in, so callers fill the mesh first.
    mesh->BuildTopology(topologyMode, progressFrom, 100);
    mesh->Compact(shrink);
    FinishMesh(mesh);
    record.resultIndex = static_cast<int16_t>(index);
  }
  meshes->SetProgressRange(false, 0, 0);
}

void PrepareNewMesh(twTriMesh* mesh)
{
  // Without flag 0 the walks that fill it pass it by.
  mesh->SetFlag0(false, false);
  if (twPointSet* vertices = mesh->GetPointSetSlot(0))
    vertices->SetCapacityScaled(1000, 1.5f);
  if (twTriSet* faces = mesh->GetTriSet()) {
    // Twice the vertex figure, in line with the roughly two triangles per vertex of a closed
    // triangle mesh.
    faces->SetCapacityScaled(2000, 1.5f);
    faces->CreateAttribute(kTriples);
  }
}

// A snapshot of the selected indexes that still name a mesh. Callers clear the manager's selection
// right after and may delete meshes while looping, so they must not iterate the live list.
// Dropping dead indexes also makes their size checks count real meshes; a missing list gives an
// empty result.
std::list<int> ExistingSelection(twSurfaceMgr* meshes)
{
  std::list<int> out;
  if (const std::list<int>* selection = meshes->GetSelectionList())
    for (int index : *selection)
      if (meshes->GetMesh(index))
        out.push_back(index);
  return out;
}

// Does nothing when there is no application or task manager, and the caller is not told.
void RunDirect(twApp* app, int taskId, twTaskData* record)
{
  if (twTaskMgr* tasks = app ? app->GetTaskMgr() : nullptr)
    tasks->RunTaskDirect(taskId, record);
}

// A copy of the task's default record, so that a run never edits what later
// requests start from.
twTaskData* FreshRecord(twApp* app, int taskId)
{
  // The caller holds the reference added here and gives it back with Release. The result is null
  // when the application, the task manager or the record is missing.
  twTaskMgr* tasks = app ? app->GetTaskMgr() : nullptr;
  twTaskData* record = tasks ? tasks->CreateTaskData(taskId) : nullptr;
  if (record)
    record->AddRef();
  return record;
}

// The point with the landmark's transform applied, divided by the
// homogeneous coordinate.
void MapLandmark(const float m[16], double p[3])
{
  // The inputs are saved first because p is overwritten one coordinate at a time. The matrix is
  // stored by columns, with the translation in m[12] to m[14]. For example, an identity matrix
  // changed to m[12] = 5 and m[15] = 2 gives w = 2 and s = 0.5, so (1, 2, 3) becomes (3, 1, 1.5).
  const double x = p[0], y = p[1], z = p[2];
  const double w = m[3] * x + m[7] * y + m[11] * z + m[15];
  // With w at 0 the division is skipped and the undivided coordinates are kept.
  const double s = w != 0.0 ? 1.0 / w : 1.0;
  p[0] = (m[0] * x + m[4] * y + m[8] * z + m[12]) * s;
  p[1] = (m[1] * x + m[5] * y + m[9] * z + m[13]) * s;
  p[2] = (m[2] * x + m[6] * y + m[10] * z + m[14]) * s;
}

}  // namespace

twTaskData* twTaskCopyMesh::CreateTaskData()
{
  auto* record = new twTaskDataCopyMesh;
  CopyTaskData(&g_copyMeshDefaults, record);
  return record;
}

twTaskData* twTaskCopyMesh::GetDefaultTaskData() { return &g_copyMeshDefaults; }

void twTaskCopyMesh::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataCopyMesh>(source, destination);
}

// After the early checks there is a single exit, so the progress display is ended and the scratch
// data and face selection are cleared even when the operation failed. The result is false for a
// foreign record, a missing manager, an unknown operation, a selection mode the operation does not
// take, or a helper's refusal.
bool twTaskCopyMesh::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataCopyMesh*>(data);
  if (!record)
    return false;
  twApp* app = GetApp();
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  if (!meshes)
    return false;
  const int kind = record->targetKind;
  const int op = record->opCode;
  app->SetProgressRange(100);

  // Only the plane-widget operations read the analytic plane: fetching it
  // creates it, which a plain copy must not do.
  bool planeAvailable = true;
  if (UsesAnalyticPlane(op)) {
    twAnalyticSurfaceMgr* analytic = database->GetAnalyticSurfaceMgr();
    // The fetched plane overwrites the one in the record, so PlaneOperation reads the same field
    // for both variants and the requester finds the plane used there afterwards. If there is no
    // plane, the switch below skips the operation and the result stays false.
    twAnalyticPlane* plane = analytic ? analytic->GetPlane(app->GetLongFlag(kAnalyticPlaneFlag)) : nullptr;
    if (plane)
      plane->GetPlane3f(record->plane);
    else
      planeAvailable = false;
  }

  thePackMeshFunc pack(false);
  meshes->ApplyMeshFunc(&pack, kEveryMesh, kind, nullptr, 1);

  // Mode 0 works on the selected meshes, mode 1 on the selected faces, and mode 2 on the mesh
  // named by sourceIndex. Combine and weld take 0 for the whole selection or 2 to merge
  // sourceIndex into resultIndex; mode 1 fails there. Separate does not look at the mode.
  const int selection = record->selectionMode;
  bool ok = false;
  switch (op) {
    case kCopy:
    case kCut:
    case kOffset:
    case kTranslate:
      if (selection >= 0 && selection <= 2) {
        // Done before the copy, so the new mesh is filled from faces whose seam tags have already
        // been handled.
        if (op == kCut)
          ClearTextureSeams();
        ok = CopyIntoNewMesh(meshes, *record);
      }
      break;
    case kCombine:
    case kWeld:
      if (selection == 0)
        ok = CombineMeshes(meshes, *record);
      else if (selection == 2)
        ok = MergeTwoMeshes(meshes, *record);
      break;
    case kSeparate:
      ok = Separate(meshes, *record);
      break;
    case kMergeScans:
      if (selection == 0)
        ok = MergeScans(meshes, *record);
      break;
    case kMirror:
    case kMirrorMerge:
    case kCap:
    case kShell:
    case kMirrorAnalytic:
    case kMirrorMergeAnalytic:
    case kCapAnalytic:
    case kShellAnalytic:
      if (selection >= 0 && selection <= 2 && planeAvailable)
        ok = PlaneOperation(meshes, *record);
      break;
    default:
      break;
  }

  // The helpers leave different traversal filters behind, so the cleanup walks set their own.
  meshes->SetTraversalFilter(true, true, false);
  theClearTempFieldFunc clear;
  meshes->ApplyMeshFunc(&clear, kEveryMesh, kind, nullptr, 1);
  if (ok)
    if (tw2DImageMgr* images = database->Get2DImageMgr())
      images->InvalidateMeshTextures(1);

  // A cut removes its source even when the record does not ask for it.
  const bool removeSource = record->removeSource || op == kCut;
  // Mode 2 names its source by index rather than by selection, so this deletion, which works from
  // the selection, leaves that mesh in place. A mirror in mode 0 with removeSource set deletes the
  // selected meshes; the same request as a plain copy deletes nothing.
  if (ok && removeSource && ReplacesSources(op) && (selection == 0 || selection == 1)) {
    if (auto* remove = dynamic_cast<twTaskDataDeleteMesh*>(FreshRecord(app, twTaskDataDeleteMesh::kTaskId))) {
      remove->targetKind = kind;
      // The delete task is told to act on the same selection the copy used: operation 0 for
      // selected meshes, 2 for selected faces.
      remove->opCode = selection == 0 ? 0 : 2;
      RunDirect(app, twTaskDataDeleteMesh::kTaskId, remove);
      remove->Release();
      if (selection == 1) {
        thePackMeshFunc shrink(true);
        meshes->ApplyMeshFunc(&shrink, kMeshesWithSelectedFaces, kind, nullptr, 1);
      }
    }
  }

  // Must come after the deletion above, which in mode 1 still needs the face selection.
  theFastClearFaceSelectionFunc clearSelection;
  meshes->ApplyMeshFunc(&clearSelection, kEveryMesh, kind, nullptr, 1);
  app->EndProgress();
  return ok;
}

// Runs the tag editor once for plain and once for constrained meshes, whichever kind the request
// targets, reusing one record. If no such record can be made, the cut goes on without this step.
void twTaskCopyMesh::ClearTextureSeams()
{
  twApp* app = GetApp();
  auto* tags = dynamic_cast<twTaskDataTagEditor*>(FreshRecord(app, kTagEditorTask));
  if (!tags)
    return;
  tags->opCode = 20;
  tags->tagKind = twTaskDataTagEditor::kClearTextureSeamEdges;
  for (int kind : {kMeshes, kConstrainedMeshes}) {
    tags->targetKind = kind;
    RunDirect(app, kTagEditorTask, tags);
  }
  tags->Release();
}

// Creates the empty destination mesh and hands its index back through the reference parameter,
// which is set even if creation fails and null is returned. The description counts only together
// with a name: with an empty name both are passed as null.
twTriMesh* twTaskCopyMesh::NewMesh(twSurfaceMgr* meshes, const twTaskDataCopyMesh& record, int& index)
{
  index = meshes->GetNewObjectIndex();
  twTriMesh* mesh = nullptr;
  if (record.newMeshName[0]) {
    const std::wstring name = WideText(record.newMeshName, twTaskDataCopyMesh::kTextUnits);
    const std::wstring description = WideText(record.newMeshDescription, twTaskDataCopyMesh::kTextUnits);
    mesh = meshes->CreateMesh(index, record.targetKind, name.c_str(), description.c_str());
  } else {
    mesh = meshes->CreateMesh(index, record.targetKind, nullptr, nullptr);
  }
  if (mesh)
    PrepareNewMesh(mesh);
  return mesh;
}

// Creates a point set in the point manager, links it to the mesh by index as set A or B, and gives
// the faces the matching corner attribute. Null means the set could not be made; the caller then
// goes on without that texture set.
twPointSet* twTaskCopyMesh::NewTextureSet(twTriMesh* mesh, int kind, bool setB)
{
  twApp* app = GetApp();
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  twPointMgr* points = database ? database->GetPointMgr() : nullptr;
  if (!points)
    return nullptr;
  const int index = points->GetNewObjectIndex();
  twPointSet* set = points->CreatePointSet(twPointSetRequest{index, kind, nullptr, nullptr});
  if (!set)
    return nullptr;
  set->CreateAttribute(kUVAttributeA);
  set->SetCapacityScaled(10000, 1.0f);
  if (setB) {
    mesh->SetExtraPointSetB(index);
    mesh->GetTriSet()->CreateAttribute(kCornerUVB);
  } else {
    mesh->SetExtraPointSetA(index);
    mesh->GetTriSet()->CreateAttribute(kCornerUVA);
  }
  return set;
}

// Fills a prepared mesh with vertices, then texture points, then faces. The order matters, because
// faces can only be renumbered once the points they refer to have their new numbers. Topology is
// left to the caller.
void twTaskCopyMesh::FillNewMesh(twSurfaceMgr* meshes, twTaskDataCopyMesh& record, twTriMesh* mesh,
                                 const CopyPlan& plan, bool planeOp)
{
  twApp* app = GetApp();
  const int kind = record.targetKind;
  thePointCopyFunc points(mesh, mesh->GetPointSetSlot(0), plan.pointMode, plan.copyMaps);
  points.reattach = plan.reattach;
  points.tolerance = plan.tolerance;
  points.secondFactor = plan.secondFactor;
  points.translation = record.translation;
  points.plane = record.plane;
  points.destinationIsNew = true;
  theFaceCopyFunc faces(mesh, mesh->GetTriSet(), plan.faceMode);

  // The ranges share out one progress bar with the caller's topology step: a plane operation uses
  // 1 to 30 for vertices and 31 to 60 for faces, and its caller continues at 61. Plain copies
  // reach 40 and continue at 41.
  const int vertexFrom = 1, vertexTo = planeOp ? 30 : 21;
  const int faceFrom = planeOp ? 31 : 21, faceTo = planeOp ? 60 : 40;

  // The sources' texture-coordinate points go into the new mesh's own sets,
  // where the face copy finds their new numbers.
  auto copyTextureSet = [&](bool setB, auto&& walk) {
    twPointSet* set = NewTextureSet(mesh, kind, setB);
    if (!set)
      return;
    thePointCopyFunc uv(mesh, set, thePointCopyFunc::kCopy, 1);
    uv.destinationIsNew = true;
    uv.app = app;
    uv.manager = meshes;
    walk(uv, setB ? kTextureSetB : kTextureSetA);
  };

  switch (record.selectionMode) {
    case 0:
    case 1: {
      const bool faceSelection = record.selectionMode == 1;
      meshes->SetProgressRange(true, vertexFrom, vertexTo);
      meshes->ApplyPointFunc(&points, faceSelection ? kVerticesOfSelectedFaces : kUsedVertices, 0, kind, nullptr, 1);
      for (bool setB : {false, true}) {
        if (!plan.textures)
          break;
        // A texture set is made only if some walked mesh has the corner attribute, so untextured
        // sources do not leave an empty set on the new mesh.
        theCheckFaceAttributeAvailableFunc check(setB ? kCornerUVB : kCornerUVA);
        meshes->ApplyMeshFunc(&check, faceSelection ? kMeshesWithSelectedFaces : kSelectedMeshes, kind, nullptr, 1);
        if (!check.found)
          continue;
        copyTextureSet(setB, [&](thePointCopyFunc& uv, unsigned pointSet) {
          meshes->ApplyPointFunc(&uv, faceSelection ? kAllVertices : kUsedVertices, static_cast<int>(pointSet), kind,
                                 nullptr, 1);
        });
      }
      meshes->SetProgressRange(true, faceFrom, faceTo);
      meshes->ApplyFaceFunc(&faces, faceSelection ? kSelectedFaces : kVisibleFaces, 0, kind, nullptr, 1);
      break;
    }
    case 2: {
      twTriMesh* source = meshes->GetMesh(record.sourceIndex);
      // The new mesh already exists here, so a sourceIndex that named nothing may now name it: if
      // 7 was free and the new mesh got 7, GetMesh returns the destination. Stopping keeps it from
      // being copied into itself while it grows; it stays empty and KeepOrDropNewMesh deletes it.
      if (!source || source == mesh)
        break;
      // This mode walks the source mesh directly instead of going through the manager, so the
      // functors are given the application and manager by hand.
      points.app = app;
      points.manager = meshes;
      faces.app = app;
      faces.manager = meshes;
      source->ForEachPoint(&points, kUsedVertices, 0, kind, nullptr, 1);
      for (bool setB : {false, true}) {
        // Plane operations copy no texture sets in this mode, so plan.textures matters here only
        // for plain copies.
        if (!plan.textures || planeOp)
          break;
        if (!(setB ? source->GetExtraPointSetB() : source->GetExtraPointSetA()))
          continue;
        copyTextureSet(setB, [&](thePointCopyFunc& uv, unsigned pointSet) {
          source->ForEachPoint(&uv, kAllVertices, pointSet, kind, nullptr, 1);
        });
      }
      source->ForEachFace(&faces, kVisibleFaces, 0, kind, nullptr, 1);
      break;
    }
    default:
      break;
  }
}

// Serves copy, cut, offset and translate; copy and cut use the plan's defaults. True means the new
// mesh could be created. Whether anything was copied shows in resultIndex, which is -1 if the mesh
// stayed empty and was deleted.
bool twTaskCopyMesh::CopyIntoNewMesh(twSurfaceMgr* meshes, twTaskDataCopyMesh& record)
{
  meshes->SetTraversalFilter(true, true, false);
  int index = -1;
  twTriMesh* mesh = NewMesh(meshes, record, index);
  if (!mesh) {
    record.resultIndex = -1;
    return false;
  }
  CopyPlan plan;
  if (record.opCode == kOffset) {
    plan.pointMode = thePointCopyFunc::kOffset;
    // In offset mode the functor's tolerance field carries the offset distance.
    plan.tolerance = record.offset;
  } else if (record.opCode == kTranslate) {
    plan.pointMode = thePointCopyFunc::kTranslate;
  }
  FillNewMesh(meshes, record, mesh, plan, false);

  KeepOrDropNewMesh(meshes, mesh, index, record, 0, 41, false);
  return true;
}

// Builds the mirrored, mirror-merged, capped or shelled mesh in a new object. The checks on offset
// and plane come before NewMesh, so a refused request leaves no mesh behind and reports -1.
bool twTaskCopyMesh::PlaneOperation(twSurfaceMgr* meshes, twTaskDataCopyMesh& record)
{
  CopyPlan plan;
  // These settings serve mirror-merge, cap and shell; the plain mirror overrides them, and is the
  // only one here to ask for textures and reattachment.
  plan.copyMaps = 2;
  plan.faceMode = 2;
  plan.textures = false;
  switch (record.opCode) {
    case kMirror:
    case kMirrorAnalytic:
      plan.pointMode = thePointCopyFunc::kMirror;
      plan.copyMaps = 1;
      plan.faceMode = 1;
      plan.reattach = true;
      plan.textures = true;
      break;
    case kMirrorMerge:
    case kMirrorMergeAnalytic:
      plan.pointMode = thePointCopyFunc::kMirrorMerge;
      break;
    case kCap:
    case kCapAnalytic:
      plan.pointMode = thePointCopyFunc::kCap;
      break;
    // Only the two shell operations get here, because Execute passes no others without a case
    // above. NaN fails the comparison and infinity fails isfinite, so both are refused along with
    // zero and negative offsets.
    default:
      // A shell without thickness would march in steps of nothing.
      if (!(record.offset > 0.0f) || !std::isfinite(record.offset)) {
        record.resultIndex = -1;
        return false;
      }
      plan.pointMode = thePointCopyFunc::kShell;
      // For a shell, tolerance carries the thickness, and secondFactor the bisection factor.
      plan.tolerance = record.offset;
      plan.secondFactor = kShellBisectionFactor;
      break;
  }
  // A plane of no direction reflects and projects nowhere.
  const twVec3f n = record.plane.normal;
  // The normal need not have unit length, only a squared length above 0. Written as a negated
  // comparison, the test also refuses a normal containing NaN.
  if (!(n.Dot(n) > 0.0f)) {
    record.resultIndex = -1;
    return false;
  }

  meshes->SetTraversalFilter(true, false, false);
  int index = -1;
  twTriMesh* mesh = NewMesh(meshes, record, index);
  if (!mesh) {
    record.resultIndex = -1;
    return false;
  }
  mesh->GetPointSetSlot(0)->CreateAttribute(kPositions);
  FillNewMesh(meshes, record, mesh, plan, true);

  KeepOrDropNewMesh(meshes, mesh, index, record, 1, 61, true);
  return true;
}

// Appends the other selected meshes to one of them instead of making a new mesh; weld differs from
// combine in the point mode and tolerance. The selection is cleared even when fewer than two
// meshes are left and the request fails.
bool twTaskCopyMesh::CombineMeshes(twSurfaceMgr* meshes, twTaskDataCopyMesh& record)
{
  meshes->SetTraversalFilter(true, false, false);
  const std::list<int> selection = ExistingSelection(meshes);
  meshes->ClearSelection();
  if (selection.size() < 2) {
    record.resultIndex = -1;
    return false;
  }
  // The first locked mesh becomes the destination, otherwise the first selected one. With 4, 7 and
  // 9 selected and 7 locked, 4 and 9 are added to 7 and resultIndex is 7.
  int destinationIndex = selection.front();
  for (int index : selection)
    if (meshes->GetMesh(index)->IsLocked()) {
      destinationIndex = index;
      break;
    }
  twTriMesh* destination = meshes->GetMesh(destinationIndex);
  twPointSet* destinationVertices = destination->GetPointSetSlot(0);
  const bool weld = record.opCode == kWeld;
  thePointCopyFunc points(destination, destinationVertices, weld ? thePointCopyFunc::kWeld : thePointCopyFunc::kCopy);
  points.tolerance = weld ? kWeldTolerance : 0.0f;
  points.destinationIsNew = false;
  theFaceCopyFunc faces(destination, destination->GetTriSet(), 0);
  twApp* app = GetApp();
  for (twMeshFunctorFields* f : {static_cast<twMeshFunctorFields*>(&points), static_cast<twMeshFunctorFields*>(&faces)}) {
    f->app = app;
    f->manager = meshes;
  }
  const int kind = record.targetKind;

  for (int index : selection) {
    if (index == destinationIndex)
      continue;
    twTriMesh* source = meshes->GetMesh(index);
    if (!source)
      continue;
    // The progress range starts over for every source: 0 to 20 for its points, 20 to 40 for its
    // faces.
    source->SetTraversalProgress(true, 0, 20);
    source->ForEachPoint(&points, kAllVertices, 0, kind, nullptr, 1);

    auto copyInto = [&](twPointSet* set, unsigned pointSet) {
      thePointCopyFunc uv(destination, set, thePointCopyFunc::kCopy, 1);
      uv.destinationIsNew = false;
      uv.app = app;
      uv.manager = meshes;
      source->ForEachPoint(&uv, kAllVertices, pointSet, kind, nullptr, 1);
    };
    // Texture points are copied only into sets the destination already has; none is created here.
    // For set B, a source without an extra set can still contribute through its own vertices if
    // they carry the B attribute.
    if (twPointSet* setB = destination->GetExtraPointSetB()) {
      twPointSet* sourceVertices = source->GetPointSetSlot(0);
      if (source->GetExtraPointSetB())
        copyInto(setB, kTextureSetB);
      else if (sourceVertices && sourceVertices->HasAttribute(kUVAttributeB))
        copyInto(setB, 0);
    }
    if (twPointSet* setA = destination->GetExtraPointSetA())
      if (source->GetExtraPointSetA())
        copyInto(setA, kTextureSetA);

    source->SetTraversalProgress(true, 20, 40);
    source->ForEachFace(&faces, kUsedFaces, 0, kind, nullptr, 1);
    source->SetTraversalProgress(false, 0, 0);

    // The source's landmarks join the destination's, taken out of the
    // source's alignment into the destination's object space.
    if (twPointSet* sourceVertices = source->GetPointSetSlot(0)) {
      float m[16];
      sourceVertices->GetTransform(m);
      for (int i = 0; i < sourceVertices->GetNumLandmarks(); ++i) {
        double p[3];
        sourceVertices->GetLandmark(p, i);
        MapLandmark(m, p);
        destinationVertices->AddLandmark(p[0], p[1], p[2], true);
      }
    }
    // Deleting inside the loop is possible because selection is a private list of indexes, not the
    // manager's own.
    if (record.removeSource)
      meshes->DeleteObject(index, false);
  }

  destinationVertices->DeleteAttribute(kVertexMap);
  // Topology is built once, after the last source has been added, since every source adds more
  // faces.
  destination->BuildTopology(0, 40, 100);
  destination->Compact(false);
  FinishMesh(destination);
  record.resultIndex = static_cast<int16_t>(destinationIndex);
  return true;
}

// Here resultIndex is an input: it names the destination, and stays as the answer. Unlike
// CombineMeshes, this runs no copy of texture sets or landmarks.
bool twTaskCopyMesh::MergeTwoMeshes(twSurfaceMgr* meshes, twTaskDataCopyMesh& record)
{
  twTriMesh* destination = meshes->GetMesh(record.resultIndex);
  twTriMesh* source = meshes->GetMesh(record.sourceIndex);
  // Merging a mesh into itself would delete it with remove source set.
  if (!destination || !source || destination == source)
    return false;
  const int kind = record.targetKind;
  twApp* app = GetApp();
  meshes->SetTraversalFilter(true, true, false);
  meshes->ClearSelection();
  // Takes the destination out of walks that filter on flag 0 while it is being changed; FinishMesh
  // sets the flag again.
  destination->SetFlag0(false, false);

  thePointCopyFunc points(destination, destination->GetPointSetSlot(0), thePointCopyFunc::kCopy);
  points.destinationIsNew = false;
  theFaceCopyFunc faces(destination, destination->GetTriSet(), 0);
  points.app = faces.app = app;
  points.manager = faces.manager = meshes;
  source->SetTraversalProgress(true, 1, 30);
  source->ForEachPoint(&points, kAllVertices, 0, kind, nullptr, 1);
  source->SetTraversalProgress(true, 31, 60);
  source->ForEachFace(&faces, kUsedFaces, 0, kind, nullptr, 1);
  source->SetTraversalProgress(false, 0, 0);

  destination->SetTraversalProgress(true, 61, 100);
  // The range 61 to 100 was set on the mesh just before, and no range is passed in the call
  // itself.
  destination->BuildTopology(1, 0, 0);
  destination->Compact(true);
  FinishMesh(destination);
  if (record.removeSource)
    meshes->DeleteObject(record.sourceIndex, false);
  return true;
}

// Fits one scan into another: the outer mesh loses its faces within the inner mesh's XY box, then
// the inner mesh is appended to it. It needs exactly two selected meshes, and clears the selection
// either way.
bool twTaskCopyMesh::MergeScans(twSurfaceMgr* meshes, twTaskDataCopyMesh& record)
{
  const std::list<int> selection = ExistingSelection(meshes);
  meshes->ClearSelection();
  if (selection.size() != 2)
    return false;
  const int first = selection.front(), second = selection.back();
  twTriMesh* a = meshes->GetMesh(first);
  twTriMesh* b = meshes->GetMesh(second);
  a->ResetBoundingBox();
  b->ResetBoundingBox();
  twBox3f boxA, boxB;
  a->GetBoundingBox(boxA, 0);
  b->GetBoundingBox(boxB, 0);
  // Containment is judged in x and y only; height plays no part. If the first spans 0 to 10 on
  // both axes and the second 2 to 4, the first is outer and the box 2 to 4 is cut from it. When
  // the first does not contain the second, as with a partial overlap, the second is treated as
  // outer.
  const bool firstHoldsSecond = boxA.min.x <= boxB.min.x && boxA.min.y <= boxB.min.y && boxA.max.x >= boxB.max.x &&
                                boxA.max.y >= boxB.max.y;
  twTriMesh* outer = firstHoldsSecond ? a : b;
  const twBox3f& inner = firstHoldsSecond ? boxB : boxA;

  theDeletePointInXYBoxFunc cutOut;
  cutOut.minX = inner.min.x;
  cutOut.minY = inner.min.y;
  cutOut.maxX = inner.max.x;
  cutOut.maxY = inner.max.y;
  cutOut.app = GetApp();
  cutOut.manager = meshes;
  outer->ForEachPoint(&cutOut, kAllVertices, 0, record.targetKind, nullptr, 1);

  // The outer mesh becomes the destination and the inner one the source for MergeTwoMeshes, so
  // with removeSource set it is the inner mesh that is deleted.
  record.resultIndex = static_cast<int16_t>(firstHoldsSecond ? first : second);
  record.sourceIndex = static_cast<int16_t>(firstHoldsSecond ? second : first);
  return MergeTwoMeshes(meshes, record);
}

// Copies every connected piece the walk meets into a mesh of its own, in three walks: the first
// resets the piece numbers, the second finds and copies the pieces, the third removes the scratch
// attribute. The sources are kept, and resultIndex is not changed.
bool twTaskCopyMesh::Separate(twSurfaceMgr* meshes, twTaskDataCopyMesh& record)
{
  const int kind = record.targetKind;
  meshes->SetTraversalFilter(true, true, true);
  InitTempVarFunc init;
  meshes->ApplyFaceFunc(&init, kVisibleFaces, 0, kind, nullptr, 1);
  SearchIslandFunc islands;
  // The pieces become plain meshes even when the source is of another kind.
  islands.objectKind = kMeshes;
  meshes->ApplyFaceFunc(&islands, kVisibleFaces, 0, kind, nullptr, 1);
  FinishTempVarFunc finish;
  meshes->ApplyMeshFunc(&finish, kSelectedMeshes, kind, nullptr, 1);
  return true;
}

// --- Separate -----------------------------------------------------------------------------------

void twTaskCopyMesh::InitTempVarFunc::Begin()
{
  if (faceSet && !faceSet->HasAttribute(kIslandNumber)) {
    faceSet->CreateAttribute(kIslandNumber);
    // Filling with 0xFF bytes makes every 32-bit number read 0xFFFFFFFF, the same "no piece" value
    // that Apply writes.
    faceSet->FillAttribute(kIslandNumber, 0xFF);
  }
}

void twTaskCopyMesh::InitTempVarFunc::Apply(int face)
{
  if (face >= 0)
    faceSet->SetAttr14Value(face, 0xFFFFFFFFu);
}

void twTaskCopyMesh::FinishTempVarFunc::Apply(int /*objectIndex*/)
{
  if (faceSet)
    faceSet->DeleteAttribute(kIslandNumber);
}

void twTaskCopyMesh::SearchIslandFunc::Begin()
{
  // One functor serves several meshes in turn, so the counts and tables of the previous mesh must
  // go before the next is searched.
  islandCount = 0;
  islandSizes.clear();
  numberOf_.clear();
  if (!faceSet || !vertexSet)
    return;
  faceSet->CreateAttribute(kIslandNumber);
  faceSet->FillAttribute(kIslandNumber, 0xFF);
  // The islands come from every face in use: faces the walk does not visit
  // (hidden ones) still belong to the island they touch.
  islands_ = twFaceIslands(*faceSet);
  // Indexed by island; -1 marks an island the walk has not met yet.
  numberOf_.assign(static_cast<size_t>(islands_.NumIslands()), -1);
}

// Only records which islands are met; the copying waits for End. If the walk meets faces of
// islands 2, 2 and 0, island 2 becomes piece 0 and island 0 becomes piece 1, while island 1 keeps
// -1 and is not copied. islandSizes is indexed by piece number, not by island.
void twTaskCopyMesh::SearchIslandFunc::Apply(int face)
{
  const int island = islands_.Island(face);
  if (island < 0 || island >= static_cast<int>(numberOf_.size()) || numberOf_[static_cast<size_t>(island)] >= 0)
    return;
  // Pieces are numbered in the order the walk meets them.
  numberOf_[static_cast<size_t>(island)] = islandCount++;
  islandSizes.push_back(islands_.Size(island));
}

// Sorts the faces into pieces and copies them one by one. Faces the walk skipped come along if
// their island was met. A mesh that is a single piece is copied too.
void twTaskCopyMesh::SearchIslandFunc::End()
{
  if (!faceSet || !vertexSet || islandCount == 0)
    return;
  // One pass puts every face in its piece's bucket, in ascending order.
  std::vector<std::vector<int>> buckets(static_cast<size_t>(islandCount));
  for (int i = 0; i < islandCount; ++i)
    buckets[static_cast<size_t>(i)].reserve(static_cast<size_t>(islandSizes[static_cast<size_t>(i)]));
  // The smaller count keeps the index valid for both the face set and the island table.
  const int faceCount = std::min(faceSet->GetNumElements(), islands_.NumFaces());
  for (int f = 0; f < faceCount; ++f) {
    const int island = islands_.Island(f);
    const int number = island >= 0 ? numberOf_[static_cast<size_t>(island)] : -1;
    if (number < 0)
      continue;
    faceSet->SetAttr14Value(f, static_cast<uint32_t>(number));
    buckets[static_cast<size_t>(number)].push_back(f);
  }
  // The buckets now hold what the copying needs, so the lookup tables are released before new
  // meshes are allocated.
  islands_ = twFaceIslands();
  numberOf_.clear();
  // The pieces share the source's copy maps (CopyIsland): they start from
  // fresh ones, whatever an earlier run left under the scratch id.
  constexpr int kCopyMap = 12;
  vertexSet->DeleteAttribute(kCopyMap);
  faceSet->DeleteAttribute(kCopyMap);
  for (const auto& bucket : buckets)
    CopyIsland(bucket);
}

// Copies one piece into a new mesh by calling the functors' Begin, Apply and End directly rather
// than through a walk, so its cost follows the size of the piece, not of the source.
void twTaskCopyMesh::SearchIslandFunc::CopyIsland(const std::vector<int>& faces)
{
  if (!manager || faces.empty())
    return;
  const int index = manager->GetNewObjectIndex();
  twTriMesh* target = manager->CreateMesh(index, objectKind, nullptr, nullptr);
  if (!target)
    return;
  PrepareNewMesh(target);

  std::vector<int> vertices;
  vertices.reserve(faces.size());
  for (int f : faces) {
    const int* c = faceSet->GetFaceVertices(f);
    vertices.insert(vertices.end(), c, c + 3);
  }
  // Neighbouring faces share vertices, and a vertex must be copied only once. Faces (3, 1, 2) and
  // (2, 1, 4) give 1, 2, 3, 4, which also keeps the vertices in the source's order.
  std::sort(vertices.begin(), vertices.end());
  vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());

  // Supplies the source mesh and its sets, which no walk fills in here; it must run before Begin.
  auto bind = [&](twMeshFunctorFields& f) {
    f.app = app;
    f.manager = manager;
    f.mesh = mesh;
    f.vertexSet = vertexSet;
    f.faceSet = faceSet;
  };
  thePointCopyFunc points(target, target->GetPointSetSlot(0), thePointCopyFunc::kCopy);
  points.destinationIsNew = true;
  // The maps are shared by all pieces of this source, and this method resets the entries it used
  // once the faces are copied.
  points.callerKeepsMaps = true;
  bind(points);
  points.Begin();
  for (int v : vertices)
    if (v >= 0)
      points.Apply(v);
  points.End();

  theFaceCopyFunc copies(target, target->GetTriSet(), 0);
  copies.callerKeepsMaps = true;
  bind(copies);
  copies.Begin();
  for (int f : faces)
    copies.Apply(f);
  copies.End();

  // The maps go back to -1 where this piece used them, for the next piece:
  // a refill of the whole source per piece would make separating a scan
  // with thousands of specks quadratic.
  constexpr int kCopyMap = 12;
  if (auto* map = reinterpret_cast<int32_t*>(vertexSet->GetAttributeData(kCopyMap)))
    for (const int v : vertices)
      if (v >= 0)
        map[v] = -1;
  if (auto* map = reinterpret_cast<int32_t*>(faceSet->GetAttributeData(kCopyMap)))
    for (const int f : faces)
      map[f] = -1;

  target->BuildTopology(1, 41, 100);
  target->Compact(true);
  FinishMesh(target);
}

// --- Merge of scans ---------------------------------------------------------------------------------

bool twTaskCopyMesh::theDeletePointInXYBoxFunc::Apply(int vertex)
{
  const twVec3f* p = vertexSet ? vertexSet->GetPoint(vertex) : nullptr;
  // The box's borders count as inside, and z is not tested. Vertices are only collected here, so
  // the mesh does not change while it is being walked.
  if (p && p->x >= minX && p->x <= maxX && p->y >= minY && p->y <= maxY)
    inside.push_back(vertex);
  return true;
}

// Turns the collected vertices into a set of faces and deletes those. Selection marks are cleared
// and the mesh compacted even when nothing lay inside the box.
void twTaskCopyMesh::theDeletePointInXYBoxFunc::End()
{
  twTriSet* faces_ = mesh ? mesh->GetTriSet() : nullptr;
  if (!faces_)
    return;
  const std::set<int> vertices(inside.begin(), inside.end());
  std::set<int> faces;
  if (!vertices.empty()) {
    // Collected from the face triples: the fans of a scan's vertices may be
    // broken where it was cut before.
    const int faceCount = faces_->GetNumElements();
    for (int f = 0; f < faceCount; ++f) {
      if (!faces_->IsElementUsed(f))
        continue;
      const int* c = faces_->GetFaceVertices(f);
      // One corner inside is enough to remove a face, so the hole reaches somewhat beyond the box.
      // A large triangle that spans the box with all three corners outside stays.
      if (vertices.count(c[0]) || vertices.count(c[1]) || vertices.count(c[2]))
        faces.insert(f);
    }
  }
  if (!faces.empty())
    mesh->DeleteFaces(faces, nullptr, nullptr, false);
  faces_->ClearElementSelection();
  faces_->ClearSelectionChanges();
  mesh->Compact(true);
}
