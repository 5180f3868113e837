/*
 * Reduces meshes by walking them to build a map of candidate edges, then collapsing the shortest
 * ones until each mesh reaches its face target. Run prepares locks, target and edge map for the
 * scope, and CollapseLoop takes the map mesh by mesh through a fresh heap. Map and heap share the
 * same records: the map owns them and ClearEdges deletes them, so the heap must be finished with
 * by then. Selected meshes are handled in repeated cycles that measure, collapse and pack, while
 * the other two scopes make a single pass. Boundary locks are released after the collapses, and
 * flags, packing and views are tidied at the end.
 */
#include "twEdgeLengthDecimation.h"

#include "theComputeMeshNormalFunc.h"
#include "theFastClearFaceRecentSelectionFunc.h"
#include "theFastClearFaceSelectionFunc.h"
#include "theLockHoleFunc.h"
#include "thePackMeshFunc.h"
#include "theReComputeSelectFaceNormalFunc.h"
#include "theValidateFaceSelectionFunc.h"
#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twCreateEdgeInfo.h"
#include "twDataBaseMgr.h"
#include "twEdgeCollapseStep.h"
#include "twEdgeLengthDecimator.h"
#include "twGetEdgeStatistics.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataDecimateMesh.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace twEdgeLengthDecimationDetail {

constexpr int kMeshes = 0x12000000;

}  // namespace twEdgeLengthDecimationDetail

void twEdgeLengthDecimation::ClearEdges(twEdgeMap& edges)
{
  // The map holds plain pointers, so erasing entries alone would leak the records.
  for (auto& [index, entry] : edges)
    for (auto& [key, record] : entry)
      delete record;
  edges.clear();
}

int twEdgeLengthDecimation::CountSelectedMeshFaces(twSurfaceMgr* meshes)
{
  int total = 0;
  if (const std::list<int>* selected = meshes->GetSelectionList())
    for (const int index : *selected)
      if (twTriMesh* mesh = meshes->GetMesh(index))
        total += mesh->GetTriSet()->GetNumLiveElements();
  return total;
}

bool twEdgeLengthDecimation::CollapseLoop(twEdgeMap& edges, bool lockBoundary, twEdgeUodateDecimatorBase& decimator,
                                          int from, int to)
{
  twSurfaceMgr* meshes = app_->GetDataBaseMgr()->GetSurfaceMgr();
  app_->SetProgress(from);
  const double span = edges.empty() ? 0.0 : double(to - from) / double(edges.size());
  double progress = from;
  bool done = true;
  for (auto& [index, entry] : edges) {
    twTriMesh* mesh = meshes->GetMesh(index);
    if (!mesh)
      continue;
    // Init reads the live face count again, so the target and IsDone belong to this mesh and not
    // to the one the walk visited last.
    decimator.Init(mesh);
    twEdgeHeap heap;
    heap.Reserve(entry.size() + 1000);
    for (auto& [key, record] : entry)
      heap.Push(record);
    const int expected = static_cast<int>(entry.size() / 3);
    // The step count only paces the progress bar; the loop below ends on IsDone or an empty heap.
    // With 300 edges and 500 faces to remove, steps is min(500, 100) = 100.
    const int steps = std::min(decimator.GetRemaining(), expected);
    // A mesh already at its target or without edges takes no steps.
    const double increment = steps > 0 ? span / steps : 0.0;
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    std::vector<int> formerRing;
    while (!decimator.IsDone()) {
      const int before = static_cast<int>(progress);
      progress += increment;
      if (static_cast<int>(progress) != before)
        app_->SetProgress(static_cast<int>(progress));
      twEdgeRecord* shortest = heap.Pop();
      // The candidates ran out before the target. The other meshes are still processed, but the
      // result tells the caller that one fell short.
      if (!shortest) {
        done = false;
        break;
      }
      // The ends are copied because the record itself is deleted further down, when the edges of u
      // are removed.
      const int s = shortest->lower;
      const int u = shortest->higher;
      // The neighbours of u must be read before the collapse, which merges u into s. They include
      // s, so the popped record is removed along with the other edges of u.
      formerRing = mesh->GetVertexNeighbours(u);
      const int kept = twEdgeCollapseStep::Contract(mesh, s, u, twEdgeCollapseStep::Midpoint(vertices, s, u));
      // After a refusal the mesh is unchanged and the record stays in the map but out of the heap.
      // UpdateEdge finds it there later, so the same pair is not queued again in this pass.
      if (kept != s)
        continue;
      for (const int n : formerRing)
        decimator.RemoveEdge(entry, heap, u, n);
      // The merged vertex has moved, so the length of every edge around it is out of date. Pairs
      // already in the map are re-keyed, and those s took over from u are added if AddEdge accepts
      // them.
      const std::vector<int> ring = mesh->GetVertexNeighbours(s);
      for (const int n : ring) {
        if (lockBoundary && mesh->GetVertexFanState(n) != 0)
          decimator.RemoveEdge(entry, heap, s, n);
        else if (!decimator.UpdateEdge(entry, heap, s, n))
          decimator.AddEdge(entry, heap, s, n);
      }
    }
    // Clear writes to the records still queued, so it has to run before ClearEdges deletes them.
    heap.Clear();
  }
  return done;
}

bool twEdgeLengthDecimation::Run(const twTaskDataDecimateMesh& r, const twFaceTargets& targets)
{
  using twEdgeLengthDecimationDetail::kMeshes;
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  if (!meshes)
    return false;
  meshes->SetTraversalFilter(true, false, false);
  twEdgeLengthDecimator decimator;
  decimator.threshold = -1e20;
  twEdgeMap edges;
  theLockHoleFunc holeLocks(true);

  switch (r.scope) {
  case 0: {
    app_->SetProgressRange(100);
    meshes->SetProgressRange(true, 1, 5);
    if (r.lockBoundary)
      meshes->ApplyHoleFunc(&holeLocks, 0, kMeshes, nullptr, 1);
    decimator.targetMode = 1;
    decimator.targetValue = static_cast<float>(r.faceCount);
    // With a target table set, mode 1 asks it for each mesh and does not read targetValue.
    decimator.targets = &targets;
    twCreateEdgeInfo create(&decimator, &edges);
    meshes->SetProgressRange(true, 40, 50);
    meshes->ApplyPointFunc(&create, 1, 0, kMeshes, nullptr, 1);
    meshes->SetProgressRange(true, 50, 90);
    // The result is not used: this scope makes one pass and accepts a mesh that stops short of its
    // target.
    CollapseLoop(edges, r.lockBoundary, decimator, 50, 90);
    ClearEdges(edges);
    holeLocks.UnlockAll();
    meshes->SetProgressRange(true, 91, 100);
    theComputeMeshNormalFunc normals;
    meshes->ApplyMeshFunc(&normals, 0, kMeshes, nullptr, 1);
    meshes->SetProgressRange(false, 0, 0);
    app_->EndProgress();
    break;
  }
  case 1: {
    decimator.targetMode = 1;
    decimator.targetValue = static_cast<float>(r.faceCount);
    decimator.targets = &targets;
    // The target is an absolute face count, so computing it again in each cycle does not lower it.
    // A mesh already there takes no steps while the others go on.
    for (;;) {
      const int facesBefore = CountSelectedMeshFaces(meshes);
      // Locked per cycle: the packing below renumbers the vertices.
      if (r.lockBoundary)
        meshes->ApplyHoleFunc(&holeLocks, 15, kMeshes, nullptr, 1);
      app_->SetProgressRange(100);
      // Drops the cut of the previous cycle, which would otherwise still exclude longer edges once
      // fewer than the cap remain.
      decimator.threshold = -1e20;
      meshes->SetProgressRange(true, 1, 10);
      twGetEdgeStatistics statistics(&decimator);
      meshes->ApplyPointFunc(&statistics, 10, 0, kMeshes, nullptr, 1);
      if (statistics.lengths.size() > kCycleEdgeCap) {
        // The lengths of all walked meshes share one list, so the cap covers them together. If the
        // element at index 1000000 is 4.0, the threshold becomes -4.0 and only edges with a
        // squared length below 4.0 pass, at most a million.
        std::nth_element(statistics.lengths.begin(), statistics.lengths.begin() + kCycleEdgeCap,
                         statistics.lengths.end());
        decimator.threshold = -double(statistics.lengths[kCycleEdgeCap]);
      }
      statistics.lengths = {};
      twCreateEdgeInfo create(&decimator, &edges);
      meshes->SetProgressRange(true, 11, 30);
      meshes->ApplyPointFunc(&create, 10, 0, kMeshes, nullptr, 1);
      meshes->SetProgressRange(true, 30, 100);
      const bool done = CollapseLoop(edges, r.lockBoundary, decimator, 30, 100);
      holeLocks.UnlockAll();
      thePackMeshFunc pack(true);
      meshes->ApplyMeshFunc(&pack, 1, kMeshes, nullptr, 1);
      meshes->SetProgressRange(false, 0, 0);
      app_->EndProgress();
      ClearEdges(edges);
      // A cycle that removed nothing would be repeated for ever.
      if (done || CountSelectedMeshFaces(meshes) == facesBefore)
        break;
    }
    theComputeMeshNormalFunc normals;
    meshes->ApplyMeshFunc(&normals, 1, kMeshes, nullptr, 1);
    meshes->SetProgressRange(false, 0, 0);
    app_->EndProgress();
    break;
  }
  case 3: {
    if (r.lockBoundary)
      meshes->ApplyHoleFunc(&holeLocks, 0, kMeshes, nullptr, 1);
    // Mode 3 derives the target from the current live and selected counts, so it would shrink
    // further if the pass were repeated.
    decimator.targetMode = 3;
    decimator.targetValue = r.percent;
    twCreateEdgeInfo create(&decimator, &edges);
    meshes->SetProgressRange(true, 11, 30);
    meshes->ApplyPointFunc(&create, 27, 0, kMeshes, nullptr, 1);
    meshes->SetProgressRange(true, 30, 80);
    CollapseLoop(edges, r.lockBoundary, decimator, 30, 80);
    ClearEdges(edges);
    holeLocks.UnlockAll();
    meshes->SetProgressRange(true, 81, 100);
    theValidateFaceSelectionFunc validate;
    meshes->ApplyMeshFunc(&validate, 3, kMeshes, nullptr, 1);
    theReComputeSelectFaceNormalFunc normals;
    meshes->ApplyMeshFunc(&normals, 3, kMeshes, nullptr, 1);
    meshes->SetProgressRange(false, 0, 0);
    break;
  }
  default:
    break;
  }

  theFastClearFaceSelectionFunc clearSelection;
  meshes->ApplyMeshFunc(&clearSelection, 0, kMeshes, nullptr, 1);
  theFastClearFaceRecentSelectionFunc clearRecent;
  meshes->ApplyMeshFunc(&clearRecent, 0, kMeshes, nullptr, 1);
  thePackMeshFunc pack(false);
  meshes->ApplyMeshFunc(&pack, 0, kMeshes, nullptr, 1);
  if (tw2DImageMgr* images = database->Get2DImageMgr())
    images->InvalidateViewImages(1);
  return true;
}
