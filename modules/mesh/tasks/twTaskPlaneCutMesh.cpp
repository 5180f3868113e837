/*
 * Cuts meshes with a plane in one of four ways chosen by the record. The three cuts mark the
 * vertices by side, sort the faces into crossing, positive and negative lists, and then split or
 * delete faces in place. The split in two leaves the originals alone while it copies each side
 * into a new mesh, then removes the originals and any empty copy through the deletion task. Face
 * lists are keyed by mesh index and hold face numbers, which are valid only until the next
 * deletion and rebuild.
 */
#include "twTaskPlaneCutMesh.h"

#include "theClearTempFieldFunc.h"
#include "theCollectPlaneFacePartition.h"
#include "theDeleteFacesAndBuildTopology.h"
#include "theDeleteFacesAndBuildTopology2.h"
#include "theFaceCopyFunc.h"
#include "theMarkPointsOnPlaneSide.h"
#include "thePointCopyFunc.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twMeshTaskCodes.h"
#include "twPlaneFaceSplitter.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCopy.h"
#include "twTaskDataDeleteMesh.h"
#include "twTaskDataPlaneCutMesh.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"
#include "twWalkModes.h"

#include <list>
#include <map>
#include <vector>

namespace {

using twTypeCode::kMeshes;
constexpr int kDeleteOneMesh = 1;

// Walk modes of the mesh manager.
using twMeshWalk::kEveryMesh;
constexpr int kEveryVertex = 0;
using twElementWalk::kVerticesOfSelectedMeshes;
// The cuts sort hidden faces as well, while the split in two copies shown faces only.
constexpr int kEveryFaceWithHidden = 1;
using twElementWalk::kShownFacesOfSelectedMeshes;

// The copy functors' side modes.
constexpr int kCopyPositiveSide = 6;
constexpr int kCopyNegativeSide = 7;
// The face modes must match the vertex modes: 6 goes with 4 for the positive copy, 7 with 5 for
// the negative one.
constexpr int kFacesOfPositiveCopy = 4;
constexpr int kFacesOfNegativeCopy = 5;

// Scratch attribute of the new meshes' vertex and face sets.
constexpr int kNewMeshScratch = 27;

using FaceLists = std::map<int, std::vector<int>>;

// Built when the module is loaded; the task command library edits it in
// place, so every later request starts from its values.
twTaskDataPlaneCutMesh g_planeCutMeshDefaults;

// Has to run before SortFaces, and again after each renumbering of the vertices. The last two
// arguments are the share of the progress bar this walk fills.
void MarkVertices(twSurfaceMgr& meshes, const twPlane3f& plane, int from, int to)
{
  meshes.SetProgressRange(true, from, to);
  theMarkPointsOnPlaneSide mark(plane);
  meshes.ApplyPointFunc(&mark, kEveryVertex, 0, kMeshes, nullptr, 1);
}

// The lists are not emptied here, so the caller must pass them empty.
void SortFaces(twSurfaceMgr& meshes, const twPlane3f& plane, FaceLists& crossing, FaceLists& positive,
               FaceLists& negative, int from, int to)
{
  meshes.SetProgressRange(true, from, to);
  theCollectPlaneFacePartition sort(plane, &crossing, &positive, &negative);
  meshes.ApplyFaceFunc(&sort, kEveryFaceWithHidden, 0, kMeshes, nullptr, 1);
}

// Adds the pieces of the crossing faces but leaves the removal of the originals to
// DeleteAndRebuild. Deleting inside this loop would renumber faces that are still waiting in the
// list.
void SplitCrossingFaces(twSurfaceMgr& meshes, const twPlane3f& plane, const FaceLists& crossing,
                        twPlaneFaceSplitter::Keep keep)
{
  for (const auto& [index, faces] : crossing) {
    twTriMesh* mesh = meshes.GetMesh(index);
    if (!mesh || faces.empty())
      continue;
    twPlaneFaceSplitter splitter(mesh, plane, keep);
    for (int face : faces)
      splitter.Split(face);
  }
}

// Removes the listed faces and rebuilds the meshes, after which face numbers gathered earlier no
// longer hold.
void DeleteAndRebuild(twSurfaceMgr& meshes, FaceLists& lists, int from, int to)
{
  meshes.SetProgressRange(true, from, to);
  theDeleteFacesAndBuildTopology rebuild(&lists);
  meshes.ApplyMeshFunc(&rebuild, kEveryMesh, kMeshes, nullptr, 1);
}

}  // namespace

twTaskData* twTaskPlaneCutMesh::CreateTaskData()
{
  auto* record = new twTaskDataPlaneCutMesh;
  CopyTaskData(&g_planeCutMeshDefaults, record);
  return record;
}

twTaskData* twTaskPlaneCutMesh::GetDefaultTaskData() { return &g_planeCutMeshDefaults; }

void twTaskPlaneCutMesh::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataPlaneCutMesh>(source, destination);
}

bool twTaskPlaneCutMesh::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataPlaneCutMesh*>(data);
  if (!record || !app_)
    return false;
  // From here on there is no early return, so that EndProgress is reached on success and refusal
  // alike.
  app_->SetProgressRange(100);
  bool result = false;
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  auto* meshes = database ? dynamic_cast<twSurfaceMgr*>(database->GetObjectMgr(kMeshes)) : nullptr;
  if (record->opCode == 0 && meshes) {
    if (record->fineCut) {
      // 0 keeps both sides, 1 deletes the positive side and 2 the negative one; another value
      // changes nothing and the task fails.
      switch (record->deleteSide) {
        case 0:
          FineCutBothSides(*meshes, record->plane);
          result = true;
          break;
        case 1:
        case 2:
          FineCutDeletingSide(*meshes, record->plane, record->deleteSide);
          result = true;
          break;
        default:
          break;
      }
    } else if (record->splitInTwo) {
      SplitInTwo(*meshes, record->plane);
      result = true;
    } else {
      CoarseCut(*meshes, record->plane);
      result = true;
    }
    meshes->SetProgressRange(false, 0, 0);
  }
  app_->EndProgress();
  return result;
}

void twTaskPlaneCutMesh::FineCutBothSides(twSurfaceMgr& meshes, twPlane3f plane)
{
  meshes.SetTraversalFilter(true, true, false);
  FaceLists crossing, positive, negative;
  MarkVertices(meshes, plane, 1, 30);
  SortFaces(meshes, plane, crossing, positive, negative, 31, 50);
  SplitCrossingFaces(meshes, plane, crossing, twPlaneFaceSplitter::Keep::Both);
  DeleteAndRebuild(meshes, crossing, 51, 100);
}

// Deletes the faces lying wholly on the unwanted side first, then splits the crossing ones and
// keeps just their pieces on the other side. With deleteSide 1 the positive list goes and the
// splitter keeps negative pieces.
void twTaskPlaneCutMesh::FineCutDeletingSide(twSurfaceMgr& meshes, twPlane3f plane, int deleteSide)
{
  meshes.SetTraversalFilter(true, true, false);
  FaceLists crossing, positive, negative;
  MarkVertices(meshes, plane, 1, 10);
  SortFaces(meshes, plane, crossing, positive, negative, 11, 30);
  DeleteAndRebuild(meshes, deleteSide == 1 ? positive : negative, 31, 40);

  // Compaction renumbered the vertices and faces: mark and sort again.
  MarkVertices(meshes, plane, 41, 45);
  // The old lists hold face numbers from before the deletion; left in, they would make the
  // splitter cut the wrong faces.
  crossing.clear();
  positive.clear();
  negative.clear();
  SortFaces(meshes, plane, crossing, positive, negative, 46, 50);
  SplitCrossingFaces(meshes, plane, crossing,
                     deleteSide == 1 ? twPlaneFaceSplitter::Keep::Negative : twPlaneFaceSplitter::Keep::Positive);
  DeleteAndRebuild(meshes, crossing, 51, 100);
}

// Crossing faces are removed whole and nothing is split, so the edge left behind follows the
// triangles and not the plane.
void twTaskPlaneCutMesh::CoarseCut(twSurfaceMgr& meshes, twPlane3f plane)
{
  meshes.SetTraversalFilter(true, true, false);
  FaceLists crossing, positive, negative;
  MarkVertices(meshes, plane, 1, 30);
  SortFaces(meshes, plane, crossing, positive, negative, 31, 50);
  meshes.SetProgressRange(true, 51, 100);
  theDeleteFacesAndBuildTopology2 remove(&crossing);
  meshes.ApplyMeshFunc(&remove, kEveryMesh, kMeshes, nullptr, 1);
}

void twTaskPlaneCutMesh::SplitInTwo(twSurfaceMgr& meshes, twPlane3f plane)
{
  meshes.SetTraversalFilter(true, true, false);
  // The meshes the copy walks will take: selected ones that pass the
  // filter.  Only these are deleted afterwards; a hidden selected mesh, or
  // one without flag 0, was never copied and must survive.
  std::vector<int> copied;
  if (const std::list<int>* selection = meshes.GetSelectionList()) {
    for (int index : *selection) {
      twTriMesh* mesh = meshes.FindMesh(index);
      if (mesh && mesh->GetTypeCode() == static_cast<uint32_t>(kMeshes) && mesh->GetFlag0() &&
          mesh->IsVisible() && mesh->IsSelected())
        copied.push_back(index);
    }
  }

  // Holds the originals and, after the loop, the copies without faces. If the plane misses a lone
  // selected mesh, one copy takes all its shown faces and the other is empty: the original and the
  // empty copy go, and one mesh remains.
  std::vector<int> doomed = copied;
  for (const bool positive : {true, false}) {
    const int made = CopySide(meshes, plane, positive);
    // A negative index means that no mesh could be created. A copy that got no face still returns
    // its index and is caught by the count below.
    if (made < 0)
      continue;
    twTriMesh* mesh = meshes.GetMesh(made);
    if (mesh->GetTriSet()->GetNumLiveElements() == 0)
      doomed.push_back(made);
  }

  theClearTempFieldFunc clear;
  meshes.ApplyMeshFunc(&clear, kEveryMesh, kMeshes, nullptr, 1);

  DeleteMeshes(doomed);
  // The deletion task sets its own filter; the cut's stays after the run.
  meshes.SetTraversalFilter(true, true, false);
}

// Copies the vertices of one side before the faces, which need the new vertices to refer to.
// Returns the new mesh's index even if it stayed empty; the caller decides on its removal.
int twTaskPlaneCutMesh::CopySide(twSurfaceMgr& meshes, const twPlane3f& plane, bool positive)
{
  const int index = meshes.GetNewObjectIndex();
  twTriMesh* mesh = meshes.CreateMesh(index, kMeshes, nullptr, nullptr);
  if (!mesh)
    return -1;
  // Cleared so that the copy walks of this very mesh skip it.
  mesh->SetFlag0(false, false);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  twTriSet* faces = mesh->GetTriSet();
  vertices->SetCapacityScaled(1000, 1.5f);
  vertices->CreateAttribute(kNewMeshScratch);
  faces->SetCapacityScaled(2000, 1.5f);
  faces->CreateAttribute(kNewMeshScratch);

  // The positive copy fills the first half of the progress bar and the negative one the second:
  // vertices to 20 or 70, faces to 30 or 80, topology to 50 or 100.
  meshes.SetProgressRange(true, positive ? 1 : 51, positive ? 20 : 70);
  thePointCopyFunc copyPoints(mesh, vertices, positive ? kCopyPositiveSide : kCopyNegativeSide);
  copyPoints.plane = plane;
  copyPoints.destinationIsNew = true;
  meshes.ApplyPointFunc(&copyPoints, kVerticesOfSelectedMeshes, 0, kMeshes, nullptr, 1);

  meshes.SetProgressRange(true, positive ? 21 : 71, positive ? 30 : 80);
  theFaceCopyFunc copyFaces(mesh, faces, positive ? kFacesOfPositiveCopy : kFacesOfNegativeCopy);
  meshes.ApplyFaceFunc(&copyFaces, kShownFacesOfSelectedMeshes, 0, kMeshes, nullptr, 1);

  if (positive)
    mesh->BuildTopology(0, 31, 50);
  else
    mesh->BuildTopology(0, 80, 100);
  // Compaction comes after the topology is built, and the bounding box is reset after both so that
  // it belongs to the final vertices.
  mesh->Compact(true);
  mesh->ResetBoundingBox();
  mesh->ResetTransforms();
  mesh->ResetMatrices();
  mesh->ResetVectors();
  // Set again now that the copy walks are over, so that later walks which ask for flag 0 take the
  // new mesh.
  mesh->SetFlag0(true, false);
  return index;
}

// Runs the deletion task once per mesh. Without a task manager, or once a record cannot be made,
// the meshes still to be deleted stay.
void twTaskPlaneCutMesh::DeleteMeshes(const std::vector<int>& indices)
{
  twTaskMgr* tasks = app_->GetTaskMgr();
  if (!tasks)
    return;
  for (int index : indices) {
    auto* record = dynamic_cast<twTaskDataDeleteMesh*>(tasks->CreateTaskData(twTaskDataDeleteMesh::kTaskId));
    if (!record)
      return;
    // Held across the run so that the record outlives any reference the run takes and drops; the
    // Release below gives it up.
    record->AddRef();
    record->opCode = kDeleteOneMesh;
    record->meshIndex = index;
    tasks->RunTaskDirect(twTaskDataDeleteMesh::kTaskId, record);
    record->Release();
  }
}
