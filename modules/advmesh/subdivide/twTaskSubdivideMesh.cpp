/*
 * Refines meshes in fixed stages: an edge walk enters new points in a twEdgePointTable, a face
 * walk splits faces by that table, then topology is rebuilt, the mesh compacted and its normals
 * updated. Execute picks one of three methods by opCode, which differ in the meshes they visit and
 * the edges and faces they walk. The table lives for one mesh and links insertion to split, so
 * those two walks cannot be swapped. Whole-mesh runs can also smooth the result and keep the
 * coarser mesh. Afterwards Execute clears the face selection.
 */
#include "twTaskSubdivideMesh.h"

#include "theCatMullClarkSmoothEdgePointFunc.h"
#include "theCatmullClarkSmoothOrigPointFunc.h"
#include "theCollectTextureSeamEdgeFunc.h"
#include "theFastClearFaceRecentSelectionFunc.h"
#include "theInsertPointAndPerFaceTextureOnEdgeFunc.h"
#include "theSelectFaceOnEdge.h"
#include "theSelectQuadInteriorEdgeFunc.h"
#include "theSplitFaceFunc.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twEdgePointTable.h"
#include "twHeldTaskData.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCopy.h"
#include "twTaskDataCopyMesh.h"
#include "twTaskDataMeshFaceFeatureSelect.h"
#include "twTaskDataSubdivideMesh.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <list>
#include <map>
#include <set>
#include <vector>

namespace twTaskSubdivideMeshDetail {

// CreateTaskData copies this record for each new task, while GetDefaultTaskData hands out its
// address, so a change made through that pointer shows in records created later.
twTaskDataSubdivideMesh g_subdivideDefaults;

constexpr int kCopyTask = 0x2014;
constexpr int kFaceSelectTask = 0x2003;
constexpr int kConstrainedKind = 0x1A000000;
constexpr int kEdgePointBit = 4;
constexpr int kFacePointBit = 5;
constexpr int kSeamBit = 6;

// Edge walk modes.
constexpr int kEveryEdge = 0;
constexpr int kInteriorEdges = 2;
constexpr int kSelectedEdges = 10;
constexpr int kEdgesInsideSelection = 14;
constexpr int kEdgesInsideSelectionOrBoundary = 15;
// Face walk modes.
constexpr int kEveryFaceListed = 4;
constexpr int kFaceSelection = 29;
constexpr int kFaceSelectionCopy = 34;
// Vertex walk: every used vertex.
constexpr int kEveryVertex = 0;

std::map<twEdgeKey, int> TagsOf(twTriMesh* mesh)
{
  std::map<twEdgeKey, int> tags;
  mesh->GetEdgeTags(tags);
  return tags;
}

// Missing flags count as seams present, so the caller runs the seam walk instead of emptying the
// seam edges without evidence.
bool HasSeamVertices(twPointSet* vertices)
{
  const uint8_t* flags = vertices->GetAttributeArrayUChar(0);
  const int count = vertices->GetNumElements();
  if (!flags)
    return true;
  for (int i = 0; i < count; ++i)
    if (flags[i] & (1u << kSeamBit))
      return true;
  return false;
}

// Lists the indices up front, so the manager's first/next traversal is over before the callers
// start changing meshes.
std::vector<int> MeshIndicesOf(twSurfaceMgr* meshes)
{
  std::vector<int> out;
  int index = -1;
  for (bool more = meshes->GetFirstObjectIndex(&index); more; more = meshes->GetNextObjectIndex(&index))
    out.push_back(index);
  return out;
}

}  // namespace twTaskSubdivideMeshDetail

twTaskData* twTaskSubdivideMesh::CreateTaskData()
{
  auto* record = new twTaskDataSubdivideMesh;
  CopyTaskData(&twTaskSubdivideMeshDetail::g_subdivideDefaults, record);
  return record;
}

twTaskData* twTaskSubdivideMesh::GetDefaultTaskData() { return &twTaskSubdivideMeshDetail::g_subdivideDefaults; }

void twTaskSubdivideMesh::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataSubdivideMesh>(source, destination);
}

// Returns false only when the record has another type or the surface manager cannot be reached. An
// opCode without a case refines nothing, but still goes through the selection clearing and returns
// true.
bool twTaskSubdivideMesh::Execute(twTaskData* data)
{
  using namespace twTaskSubdivideMeshDetail;
  auto* record = dynamic_cast<twTaskDataSubdivideMesh*>(data);
  twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  if (!record || !meshes)
    return false;
  meshes->SetTraversalFilter(true, true, false);
  app_->SetProgressRange(100);
  switch (record->opCode) {
  case 0:
  case 1:
    SubdivideMeshes(*record);
    break;
  case 3:
    SubdivideSelectedFaces(*record);
    break;
  case 4:
    SubdivideSelectedEdges(*record);
    break;
  default:
    break;
  }
  twHeldTaskData clearSelection(app_->GetTaskMgr(), kFaceSelectTask);
  if (auto* clear = clearSelection.As<twTaskDataMeshFaceFeatureSelect>()) {
    clear->targetKind = record->targetKind;
    clear->selectionMode = 1;
    app_->GetTaskMgr()->RunTaskDirect(kFaceSelectTask, clear);
  }
  theFastClearFaceRecentSelectionFunc forget;
  meshes->ApplyMeshFunc(&forget, 0, record->targetKind, nullptr, 1);
  meshes->SetProgressRange(false, 0, 0);
  return true;
}

int twTaskSubdivideMesh::CopyForHigherLevel(const twTaskDataSubdivideMesh& r, int index)
{
  using namespace twTaskSubdivideMeshDetail;
  twHeldTaskData held(app_->GetTaskMgr(), kCopyTask);
  auto* copy = held.As<twTaskDataCopyMesh>();
  if (!copy)
    return -1;
  copy->opCode = 0;
  copy->selectionMode = 2;
  copy->targetKind = r.targetKind;
  copy->sourceIndex = static_cast<int16_t>(index);
  // Preset to -1, so a copy task that stores no result reads as no copy.
  copy->resultIndex = -1;
  app_->GetTaskMgr()->RunTaskDirect(kCopyTask, copy);
  return copy->resultIndex;
}

// Comes last for each mesh in all three subdivide methods, after inserting, splitting and any
// smoothing, because normals depend on the final positions and faces.
void twTaskSubdivideMesh::Finish(twTriMesh* mesh, int kind)
{
  using namespace twTaskSubdivideMeshDetail;
  if (kind == kConstrainedKind) {
    // The manager's own re-evaluation of constrained meshes, then their
    // normals from the surface they stand on.
    app_->GetDataBaseMgr()->GetSurfaceMgr()->Update();
    mesh->UpdateConstrainedNormals();
  } else {
    mesh->UpdateNormals(true, true, true);
  }
}

bool twTaskSubdivideMesh::SubdivideMeshes(const twTaskDataSubdivideMesh& r)
{
  using namespace twTaskSubdivideMeshDetail;
  twSurfaceMgr* meshes = app_->GetDataBaseMgr()->GetSurfaceMgr();
  meshes->SetTraversalFilter(true, true, false);
  const bool smooth = r.scheme == 1 || r.scheme == 2 || r.scheme == 3;
  const std::list<int>* listed = meshes->GetSelectionList();
  // Copied by value because the manager's selection is cleared before the loop reads the indices.
  const std::list<int> selection = listed ? *listed : std::list<int>{};
  meshes->ClearSelection();

  for (const int index : selection) {
    twTriMesh* mesh = meshes->GetMesh(index);
    if (!mesh || static_cast<int>(mesh->GetTypeCode()) != r.targetKind)
      continue;
    if (r.keepLowerLevel) {
      const int copyIndex = CopyForHigherLevel(r, index);
      twTriMesh* copy = copyIndex >= 0 ? meshes->GetMesh(copyIndex) : nullptr;
      // Without a copy there is no higher level to refine: the mesh stays
      // as it was, visible and unlinked.
      if (!copy)
        continue;
      // The original stays as the hidden lower level and the copy is refined in its place. Int B
      // of the lower mesh and int A of the higher one hold each other's index, linking the levels
      // both ways.
      mesh->SetVisible(false, true);
      mesh->SetIntB(copyIndex);
      copy->SetIntA(index);
      mesh = copy;
    }
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    twTriSet* faces = mesh->GetTriSet();
    if (!vertices || !faces)
      continue;
    // Every edge gets a point and every triangle becomes four: room for
    // all of them at once, rather than growing every array step by step.
    const size_t liveFaces = static_cast<size_t>(faces->GetNumLiveElements());
    // Three edges per triangle, each shared by two, give 3/2 edges per face; the 1/64 and the 16
    // leave slack for boundary edges, which belong to one face only. For 1000 faces that is 1500 +
    // 15 + 16 = 1531.
    const size_t edges = liveFaces * 3 / 2 + liveFaces / 64 + 16;
    twEdgePointTable table;
    table.Reserve(edges, static_cast<size_t>(vertices->GetNumElements()));
    vertices->Reserve(static_cast<uint32_t>(static_cast<size_t>(vertices->GetNumElements()) + edges));
    faces->Reserve(static_cast<uint32_t>(static_cast<size_t>(faces->GetNumElements()) + 3 * liveFaces));
    mesh->SetFlag0(false, false);
    // Cleared on the whole set before the insertion, so no vertex brings a mark from an earlier
    // subdivision into this run.
    vertices->SetElementFlagBitAll(kEdgePointBit, false);
    vertices->SetElementFlagBitAll(kFacePointBit, false);

    app_->SetProgressRange(100);
    mesh->SetTraversalProgress(true, 1, 20);
    theInsertPointAndPerFaceTextureOnEdgeFunc insert(&table, TagsOf(mesh));
    // Without splitBoundary only interior edges are walked, so this pass gives boundary edges no
    // point.
    mesh->ForEachEdge(&insert, r.splitBoundary ? kEveryEdge : kInteriorEdges, 0, r.targetKind, nullptr, 1);

    mesh->SetTraversalProgress(true, 21, 50);
    theSplitFaceFunc split(&table, smooth);
    mesh->ForEachFace(&split, kEveryFaceListed, 0, r.targetKind, nullptr, 1);

    // The split has changed the faces, so the topology is rebuilt before the seam and smoothing
    // walks go over the mesh.
    mesh->BuildTopology(0, 51, 80);
    mesh->Compact(true);
    mesh->SetFlag0(true, false);

    // Only edges between two seam vertices become seam edges: without seam
    // vertices the walk would find none.
    if (HasSeamVertices(vertices)) {
      theCollectTextureSeamEdgeFunc seams;
      mesh->ForEachEdge(&seams, kEveryEdge, 0, r.targetKind, nullptr, 1);
    } else {
      mesh->SetTextureSeamEdges({});
    }

    // The edge-point pass finishes before the original-point pass starts. When smooth is off,
    // progress simply skips the band from 81 to 90.
    if (smooth) {
      mesh->SetTraversalProgress(true, 81, 85);
      theCatMullClarkSmoothEdgePointFunc edgePoints(r.smoothOption);
      mesh->ForEachPoint(&edgePoints, kEveryVertex, 0, r.targetKind, nullptr, 1);
      mesh->SetTraversalProgress(true, 86, 90);
      theCatmullClarkSmoothOrigPointFunc original(r.smoothOption);
      mesh->ForEachPoint(&original, kEveryVertex, 0, r.targetKind, nullptr, 1);
    }
    mesh->SetTraversalProgress(true, 91, 100);
    Finish(mesh, r.targetKind);
    mesh->SetTraversalProgress(false, 0, 0);
  }
  return true;
}

// Visits every mesh of the target kind that has selected faces, not the meshes of the selection
// list. The table is not reserved here, so it grows as edges come in. There is no smoothing, which
// is why the split is told false.
bool twTaskSubdivideMesh::SubdivideSelectedFaces(const twTaskDataSubdivideMesh& r)
{
  using namespace twTaskSubdivideMeshDetail;
  twSurfaceMgr* meshes = app_->GetDataBaseMgr()->GetSurfaceMgr();
  meshes->SetTraversalFilter(true, true, false);
  meshes->SetProgressRange(true, 1, 100);
  for (const int index : MeshIndicesOf(meshes)) {
    twTriMesh* mesh = meshes->GetMesh(index);
    if (!mesh || static_cast<int>(mesh->GetTypeCode()) != r.targetKind)
      continue;
    twTriSet* faces = mesh->GetTriSet();
    if (!faces || faces->GetNumSelectedElements() == 0)
      continue;
    twEdgePointTable table;
    mesh->SetFlag0(false, false);
    theInsertPointAndPerFaceTextureOnEdgeFunc insert(&table, TagsOf(mesh));
    mesh->ForEachEdge(&insert, r.splitBoundary ? kEdgesInsideSelectionOrBoundary : kEdgesInsideSelection, 0,
                      r.targetKind, nullptr, 1);
    mesh->SetTraversalProgress(true, 21, 50);
    theSplitFaceFunc split(&table, false);
    mesh->ForEachFace(&split, kFaceSelectionCopy, 0, r.targetKind, nullptr, 1);
    mesh->BuildTopology(0, 51, 80);
    mesh->Compact(false);
    mesh->SetFlag0(true, false);
    mesh->SetTraversalProgress(true, 81, 100);
    Finish(mesh, r.targetKind);
    mesh->SetTraversalProgress(false, 0, 0);
  }
  return true;
}

// Splits the faces around selected edges. The edge selection is first turned into a face
// selection, because the split walks selected faces; only then do points go in on the edges.
bool twTaskSubdivideMesh::SubdivideSelectedEdges(const twTaskDataSubdivideMesh& r)
{
  using namespace twTaskSubdivideMeshDetail;
  twSurfaceMgr* meshes = app_->GetDataBaseMgr()->GetSurfaceMgr();
  meshes->SetTraversalFilter(true, true, false);
  meshes->SetProgressRange(true, 0, 100);
  for (const int index : MeshIndicesOf(meshes)) {
    twTriMesh* mesh = meshes->GetMesh(index);
    if (!mesh || static_cast<int>(mesh->GetTypeCode()) != r.targetKind)
      continue;
    // Fetched only to skip meshes without selected edges; the walks below go by the mesh's own
    // selection.
    std::set<twEdgeKey> selected;
    mesh->GetSelectedEdges(selected);
    if (selected.empty())
      continue;
    twEdgePointTable table;
    mesh->SetFlag0(false, false);
    mesh->SetTraversalProgress(true, 1, 5);
    theSelectFaceOnEdge selectFaces;
    mesh->ForEachEdge(&selectFaces, kSelectedEdges, 0, r.targetKind, nullptr, 1);
    // Runs over the face selection and ahead of the insertion, so any edge it adds to the edge
    // selection gets its point in the same run.
    theSelectQuadInteriorEdgeFunc diagonals;
    mesh->ForEachFace(&diagonals, kFaceSelection, 0, r.targetKind, nullptr, 1);

    mesh->SetTraversalProgress(true, 6, 20);
    theInsertPointAndPerFaceTextureOnEdgeFunc insert(&table, TagsOf(mesh));
    mesh->ForEachEdge(&insert, kSelectedEdges, 0, r.targetKind, nullptr, 1);
    // Waits until the insertion walk has used the edge selection; from here on the table tells the
    // split which edges have points.
    mesh->ClearSelectedEdges();

    mesh->SetTraversalProgress(true, 21, 50);
    theSplitFaceFunc split(&table, false);
    mesh->ForEachFace(&split, kFaceSelectionCopy, 0, r.targetKind, nullptr, 1);
    mesh->BuildTopology(0, 51, 80);
    mesh->Compact(false);
    mesh->SetFlag0(true, false);
    mesh->SetTraversalProgress(true, 81, 100);
    Finish(mesh, r.targetKind);
    mesh->SetTraversalProgress(false, 0, 0);
  }
  return true;
}
