// The hole fill task.  Every operation is a fixed sequence of functor walks
// through the mesh manager; the geometry lives in the functors and in the
// mesh's own hole edits.  Walks over holes take a copy of the hole ids
// first, so functors may close and split holes while the walk goes on.
//
// One execution carries its state in a Run on the stack: operation 3 runs
// this very task object again from inside its mesh walk.

#include "twTaskMeshHoleFill.h"

#include "theLaplacianSmoothFunc.h"
#include "theRebuildMeshTopologyFunc.h"
#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twCountHoleFunc.h"
#include "twDataBaseMgr.h"
#include "twDeleteHoleEdgePointFunc.h"
#include "twDeleteRepeatedVertexFunc.h"
#include "twFillHoleByCapFan.h"
#include "twFillHoleByEarClippingAndBridgeFunc.h"
#include "twFillHoleByEarClippingFunc.h"
#include "twFillTriangleHoleFunc.h"
#include "twFillTrivialHoleFunc.h"
#include "twHole.h"
#include "twMarkerMgr.h"
#include "twMeshWalkKinds.h"
#include "twMoveMarkerToTargetFunc.h"
#include "twPlaceMarkerNearHoleFunc.h"
#include "twPointSet.h"
#include "twRelaxHoleFunc.h"
#include "twSelectAllHoleFunc.h"
#include "twSmoothHoleNeighborNormalFunc.h"
#include "twSmoothHoleNeighborPositionFunc.h"
#include "twSurfaceMgr.h"
#include "twTaskDataMeshHoleBridge.h"
#include "twTaskDataMeshHoleFill.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twWalkModes.h"

#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <vector>

using twElementWalk::kEveryHole;
using twElementWalk::kSelectedHoles;

namespace {

enum FillOperation {
  kFillTrivial = 0,
  kDeleteRepeated = 1,
  kFillAll = 2,
  kFillAllButLargest = 3,
  kFillRepeatedly = 4,
  kFillSelected = 5,
  kFillSelectedEdge = 6,
  kFillOneHole = 7,
  kCloseCorner = 9,
  kDeleteAtVertex = 10,
  kWiden = 11,
  kSmoothAround = 13,
  kRelax = 14,
  kFillPlacingMarkers = 15,
  kFillTriangles = 16,
  kAutoBridge = 18,
  kCap = 22,
};

// Mesh walk mode: the visible meshes.
constexpr int kVisibleMeshes = 9;

constexpr int kNormalRings = 3;
constexpr int kLaplacianPasses = 2;
// The fill-selected loop gives long holes this many rounds of bridging and
// clipping before it leaves them open.
constexpr int kBridgeRounds = 100;
// The plain clipping that first takes the easy corners of every selected
// hole, and the clipping of the edge and cap operations.
constexpr float kEasyFillAngle = 120.0f;
constexpr float kCapFillAngle = 150.0f;
constexpr int kMarkerMinSides = 7;
constexpr int kMarkerMaxSides = 150;
constexpr int kBridgeTask = twTaskDataMeshHoleBridge::kTaskId;

// Built when the module is loaded; the commands edit it in place.
twTaskDataMeshHoleFill g_holeFillDefaults;

// The closing steps of every execution, however the operation ends.
class ClosingSteps {
public:
  ClosingSteps(twApp& app, twDataBaseMgr& database, twSurfaceMgr& surfaces)
      : app_(app), database_(database), surfaces_(surfaces)
  {
  }
  ClosingSteps(const ClosingSteps&) = delete;
  ClosingSteps& operator=(const ClosingSteps&) = delete;
  ~ClosingSteps()
  {
    try {
      if (tw2DImageMgr* images = database_.Get2DImageMgr())
        images->InvalidateMeshTextures(tw2DImageMgr::kAllChannels);
      surfaces_.SetProgressRange(false, 0, 0);
      app_.EndProgress();
    } catch (...) {
    }
  }

private:
  twApp& app_;
  twDataBaseMgr& database_;
  twSurfaceMgr& surfaces_;
};

int HoleSides(twTriSet& faces, int hole)
{
  const twHole* record = faces.GetHole(hole);
  return record ? static_cast<int>(record->vertices.size()) : 0;
}

std::vector<int> HoleIds(twTriSet& faces)
{
  std::vector<int> holes;
  int hole = -1;
  for (faces.GetFirstHoleId(&hole); hole != faces.GetHoleEndId(); faces.GetNextHoleId(&hole))
    holes.push_back(hole);
  return holes;
}

// Fills the functor fields as a walk of the manager would, for the steps
// that work on one mesh by hand.
template <class Functor>
void Aim(Functor& func, twApp* app, twSurfaceMgr& surfaces, twTriMesh& mesh)
{
  func.app = app;
  func.manager = &surfaces;
  func.mesh = &mesh;
  func.vertexSet = mesh.GetPointSetSlot(0);
  func.faceSet = mesh.GetTriSet();
}

}  // namespace

// --- Records ------------------------------------------------------------------------------------

twTaskData* twTaskMeshHoleFill::CreateTaskData()
{
  auto* record = new twTaskDataMeshHoleFill;
  CopyTaskData(&g_holeFillDefaults, record);
  return record;
}

twTaskData* twTaskMeshHoleFill::GetDefaultTaskData() { return &g_holeFillDefaults; }

void twTaskMeshHoleFill::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  const auto* from = dynamic_cast<const twTaskDataMeshHoleFill*>(source);
  auto* to = dynamic_cast<twTaskDataMeshHoleFill*>(destination);
  if (!from || !to || from == to)
    return;
  // The header assignment leaves the reference count and the operation code.
  static_cast<twTaskData&>(*to) = *from;
  to->opCode = from->opCode;
  to->meshIndex = from->meshIndex;
  to->holeId = from->holeId;
  to->expandRing = from->expandRing;
  to->smoothRings = from->smoothRings;
  to->holeVertexIndex = from->holeVertexIndex;
  to->keepLargest = from->keepLargest;
  to->sharpAngle = from->sharpAngle;
  to->fillAngle = from->fillAngle;
  to->useNormals = from->useNormals;
  to->retryStalled = from->retryStalled;
  to->retryNoCorner = from->retryNoCorner;
  to->repeatCount = from->repeatCount;
}

// --- Execute ------------------------------------------------------------------------------------

bool twTaskMeshHoleFill::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataMeshHoleFill*>(data);
  twDataBaseMgr* database = app_ && record ? app_->GetDataBaseMgr() : nullptr;
  twSurfaceMgr* surfaces = database ? database->GetSurfaceMgr() : nullptr;
  if (!surfaces)
    return false;
  // The task manager calls Execute behind a plain call on the worker
  // thread: nothing may leave it.
  try {
    const ClosingSteps closing(*app_, *database, *surfaces);
    surfaces->SetTraversalFilter(true, true, true);
    app_->SetProgressRange(100);
    Run run{*record, *database, *surfaces, twMeshWalkKinds(static_cast<uint32_t>(record->targetKind))};
    const bool done = RunOperation(run);
    return done && !run.failed;
  } catch (...) {
    return false;
  }
}

bool twTaskMeshHoleFill::RunOperation(Run& run)
{
  twTaskDataMeshHoleFill& record = run.record;
  const float sharp = static_cast<float>(record.sharpAngle);
  const float fill = static_cast<float>(record.fillAngle);
  switch (record.opCode) {
    case kFillTrivial: {
      Progress(run, 0, 100);
      twFillTrivialHoleFunc trivial;
      GuardedHoles(run, trivial, kEveryHole);
      return trivial.GetNumRefusedHoles() == 0;
    }
    case kDeleteRepeated: {
      Progress(run, 0, 100);
      run.database.PrepareTopologyChange(-1);
      twDeleteRepeatedVertexFunc repeated;
      GuardedHoles(run, repeated, kEveryHole);
      run.database.PackMeshes(-1);
      return true;
    }
    case kFillAll: {
      run.surfaces.SetTraversalFilter(true, false, false);
      Progress(run, 0, 100);
      twSmoothHoleNeighborNormalFunc normals(kNormalRings);
      twFillHoleByEarClippingFunc clip(sharp, fill, true, true, true);
      GuardedHoles(run, normals, kEveryHole);
      GuardedHoles(run, clip, kEveryHole);
      SmoothAddedVertices(run, {&clip});
      return clip.GetNumRefusedHoles() == 0;
    }
    case kFillAllButLargest: return FillAllButLargest(run);
    case kFillRepeatedly: return FillRepeatedly(run);
    case kFillSelected: {
      twCountHoleFunc count;
      WalkHoles(run, count, kEveryHole);
      if (count.GetCount() > 0 && !count.AllSelected())
        return FillSelected(run);
      return FillRepeatedly(run);
    }
    case kFillSelectedEdge: {
      run.surfaces.SetTraversalFilter(true, false, false);
      Progress(run, 0, 100);
      twSmoothHoleNeighborNormalFunc normals(kNormalRings);
      twFillHoleByEarClippingFunc clip(sharp, kEasyFillAngle, true, false, false);
      GuardedHoles(run, normals, kSelectedHoles);
      GuardedHoles(run, clip, kSelectedHoles);
      return clip.GetNumRefusedHoles() == 0;
    }
    case kFillOneHole: return FillOneHole(run);
    case kCloseCorner: return CloseCorner(run);
    case kDeleteAtVertex: return DeleteAtVertex(run);
    case kWiden: {
      Progress(run, 0, 100);
      run.database.PrepareTopologyChange(-1);
      if (record.expandRing >= 1) {
        twDeleteHoleEdgePointFunc widen(record.expandRing - 1);
        GuardedHoles(run, widen, kSelectedHoles);
      }
      run.database.PackMeshes(-1);
      return true;
    }
    case kSmoothAround: {
      Progress(run, 0, 100);
      twSmoothHoleNeighborPositionFunc smooth;
      smooth.rings = record.smoothRings;
      GuardedHoles(run, smooth, kSelectedHoles);
      return true;
    }
    case kRelax: {
      Progress(run, 0, 100);
      twRelaxHoleFunc relax;
      GuardedHoles(run, relax, kSelectedHoles);
      return true;
    }
    case kFillPlacingMarkers: {
      run.surfaces.SetTraversalFilter(true, false, false);
      // Markers need the marker manager, which no module of ours offers:
      // without it the fill runs alone.
      twMarkerMgr* markers = run.database.GetMarkerMgr();
      if (markers) {
        twPlaceMarkerNearHoleFunc place(kMarkerMinSides, kMarkerMaxSides);
        GuardedHoles(run, place, kEveryHole);
      }
      twFillHoleByEarClippingFunc clip(sharp, fill, true, true, true);
      GuardedHoles(run, clip, kEveryHole);
      SmoothAddedVertices(run, {&clip});
      if (markers) {
        twMoveMarkerToTargetFunc move(markers);
        markers->ApplyMarkerFunc(&move, 0, true);
      }
      return clip.GetNumRefusedHoles() == 0;
    }
    case kFillTriangles: {
      Progress(run, 0, 100);
      twFillTriangleHoleFunc triangles;
      GuardedHoles(run, triangles, kEveryHole);
      return triangles.GetNumRefusedHoles() == 0;
    }
    case kAutoBridge: return AutoBridge(run);
    case kCap: {
      run.surfaces.SetTraversalFilter(true, false, false);
      Progress(run, 0, 100);
      twFillHoleByEarClippingFunc clip(sharp, kCapFillAngle, false, false, false);
      GuardedHoles(run, clip, kSelectedHoles);
      twFillHoleByCapFan cap;
      GuardedHoles(run, cap, kSelectedHoles);
      return clip.GetNumRefusedHoles() == 0 && cap.GetNumRefusedHoles() == 0;
    }
    default: return false;
  }
}

// --- Filling the selection ----------------------------------------------------------------------

bool twTaskMeshHoleFill::FillSelected(Run& run)
{
  const twTaskDataMeshHoleFill& record = run.record;
  run.surfaces.SetTraversalFilter(true, false, false);
  twSmoothHoleNeighborNormalFunc normals(kNormalRings);
  twFillHoleByEarClippingFunc clip(static_cast<float>(record.sharpAngle), kEasyFillAngle, true, false, false);
  twFillHoleByEarClippingAndBridgeFunc bridge(static_cast<float>(record.sharpAngle),
                                              static_cast<float>(record.fillAngle), record.useNormals,
                                              record.retryStalled, record.retryNoCorner);

  app_->SetProgressRange(100);
  Progress(run, 0, 50);
  GuardedHoles(run, normals, kSelectedHoles);
  Progress(run, 50, 100);
  GuardedHoles(run, clip, kSelectedHoles);
  ProgressOff(run);

  // Long holes are split round by round until their parts are short
  // enough to clip; a round that threw ends the loop.
  for (int round = 0; round < kBridgeRounds && !IsAborted(); ++round) {
    twCountHoleFunc count;
    WalkHoles(run, count, kSelectedHoles);
    if (count.GetCount() == 0)
      break;
    app_->SetProgressRange(100);
    Progress(run, 0, 100);
    const bool walked = GuardedHoles(run, bridge, kSelectedHoles, &aborted_);
    ProgressOff(run);
    if (!walked)
      break;
  }

  app_->SetProgressRange(100);
  Progress(run, 0, 100);
  SmoothAddedVertices(run, {&clip, &bridge});
  ProgressOff(run);

  // Holes that stayed open stay selected: the request was not met.
  twCountHoleFunc open;
  WalkHoles(run, open, kSelectedHoles);
  return open.GetCount() == 0 && clip.GetNumRefusedHoles() == 0 && bridge.GetNumRefusedHoles() == 0;
}

bool twTaskMeshHoleFill::FillRepeatedly(Run& run)
{
  const int rounds = run.record.repeatCount;
  for (int round = 0; round < rounds && !IsAborted(); ++round) {
    twSelectAllHoleFunc select;
    WalkMeshes(run, select, kVisibleMeshes);
    if (select.GetCount() == 0)
      return true;
    // A hole the sequence leaves open is widened below and tried again.
    FillSelected(run);
    twSelectAllHoleFunc left;
    WalkMeshes(run, left, kVisibleMeshes);
    if (left.GetCount() == 0)
      return true;
    twDeleteHoleEdgePointFunc widen(0);
    GuardedHoles(run, widen, kSelectedHoles);
  }
  // Out of rounds (or aborted) with holes still open.
  return false;
}

void twTaskMeshHoleFill::SmoothAddedVertices(Run& run, const std::vector<const twFillHoleByEarClippingFunc*>& fills)
{
  // After a rebuild the meshes are compacted and the ids the functors kept
  // may name other vertices: nothing is moved then.
  if (run.failed)
    return;
  // The vertices the ears added that the fill has since closed in; a vertex
  // still on an open hole keeps its place on the boundary.
  std::map<twTriMesh*, std::set<int>> interior;
  for (const twFillHoleByEarClippingFunc* fill : fills)
    for (const auto& [mesh, added] : fill->GetAddedVertices()) {
      twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
      if (!vertices)
        continue;
      for (const int v : added)
        if (v >= 0 && v < vertices->GetNumElements() && vertices->IsElementUsed(v) &&
            !vertices->IsElementLocked(v) && mesh->GetVertexFanState(v) == 0)
          interior[mesh].insert(v);
    }
  if (interior.empty())
    return;
  theLaplacianSmoothFunc laplacian;
  for (auto& [mesh, vertices] : interior)
    laplacian.RestrictTo(mesh, vertices);
  try {
    for (auto& [mesh, vertices] : interior) {
      Aim(laplacian, app_, run.surfaces, *mesh);
      twFillHoleByEarClippingFunc::Positions before;
      before.reserve(vertices.size());
      for (const int v : vertices)
        before.emplace_back(v, *mesh->GetPointSetSlot(0)->GetPoint(v));
      for (int pass = 0; pass < kLaplacianPasses; ++pass) {
        laplacian.Begin();
        if (!laplacian.ProcessAll(0))
          for (const int v : vertices)
            if (!laplacian.Apply(v))
              break;
        laplacian.End();
      }
      // A patch across a thin part (a rod, a narrow slot) can be pulled
      // flat onto the line between its rims.
      twFillHoleByEarClippingFunc::KeepFacesOpen(*mesh, before);
      mesh->UpdateNormalsAtVertices(vertices);
      mesh->MarkChanged();
    }
  } catch (...) {
    RebuildAll(run);
    run.failed = true;
  }
}

// --- One mesh, one hole -------------------------------------------------------------------------

bool twTaskMeshHoleFill::FindHole(Run& run, twTriMesh*& mesh, twTriSet*& faces)
{
  mesh = run.surfaces.GetMesh(run.record.meshIndex);
  faces = mesh ? mesh->GetTriSet() : nullptr;
  return faces && mesh->GetPointSetSlot(0) && run.record.holeId < 0 && faces->GetHole(run.record.holeId);
}

bool twTaskMeshHoleFill::FillOneHole(Run& run)
{
  twTriMesh* mesh = nullptr;
  twTriSet* faces = nullptr;
  if (!FindHole(run, mesh, faces))
    return false;
  const int hole = run.record.holeId;
  twSmoothHoleNeighborNormalFunc normals(kNormalRings);
  twFillHoleByEarClippingFunc clip(static_cast<float>(run.record.sharpAngle), kEasyFillAngle, true, false, false);
  Aim(normals, app_, run.surfaces, *mesh);
  Aim(clip, app_, run.surfaces, *mesh);
  try {
    normals.Begin();
    normals.Apply(hole);
    normals.End();
    clip.Begin();
    clip.Apply(hole);
    // Projects the new vertices onto the constraining mesh.
    clip.End();
  } catch (...) {
    try {
      mesh->BuildTopology(-1, 0, 100);
    } catch (...) {
    }
    return false;
  }
  return clip.GetNumRefusedHoles() == 0;
}

bool twTaskMeshHoleFill::CloseCorner(Run& run)
{
  twTriMesh* mesh = nullptr;
  twTriSet* faces = nullptr;
  if (!FindHole(run, mesh, faces))
    return false;
  const int hole = run.record.holeId;
  const twHole& record = *faces->GetHole(hole);
  const int sides = static_cast<int>(record.vertices.size());
  const int corner = run.record.holeVertexIndex;
  if (corner < 0 || corner >= sides)
    return false;
  if (!twFillHoleByEarClippingFunc::CanCloseSoundly(record, *mesh->GetPointSetSlot(0)))
    return false;
  try {
    // The new vertices are not wanted here.
    mesh->AddHoleEar(hole, corner, true);
  } catch (...) {
    try {
      mesh->BuildTopology(-1, 0, 100);
    } catch (...) {
    }
    return false;
  }
  // The ear may be refused (it would give an edge a third face).
  return HoleSides(*faces, hole) != sides;
}

bool twTaskMeshHoleFill::DeleteAtVertex(Run& run)
{
  const twTaskDataMeshHoleFill& record = run.record;
  twTriMesh* mesh = run.surfaces.GetMesh(record.meshIndex);
  if (!mesh || !mesh->GetTriSet())
    return false;
  const bool none = record.holeId == -1 || record.holeVertexIndex == -1;
  int vertex = -1;
  if (!none) {
    twTriMesh* found = nullptr;
    twTriSet* faces = nullptr;
    if (!FindHole(run, found, faces))
      return false;
    const twHole& hole = *faces->GetHole(record.holeId);
    if (record.holeVertexIndex < 0 || record.holeVertexIndex >= static_cast<int>(hole.vertices.size()))
      return false;
    vertex = hole.vertices[static_cast<size_t>(record.holeVertexIndex)];
  }
  run.database.PrepareTopologyChange(record.meshIndex);
  bool deleted = true;
  if (vertex >= 0) {
    try {
      std::set<int> around;
      for (const int f : mesh->GetVertexFaces(vertex))
        if (f >= 0)
          around.insert(f);
      mesh->DeleteFaces(around, nullptr, nullptr, false);
    } catch (...) {
      deleted = false;
      try {
        mesh->BuildTopology(-1, 0, 100);
      } catch (...) {
      }
    }
  }
  run.database.PackMeshes(record.meshIndex);
  return deleted;
}

// --- Bridges ------------------------------------------------------------------------------------

bool twTaskMeshHoleFill::AutoBridge(Run& run)
{
  run.surfaces.SetTraversalFilter(true, true, true);
  // Without the bridge task nothing can be done: the walk would leave
  // every hole as it is.
  twTaskMgr* tasks = app_->GetTaskMgr();
  if (!tasks || !tasks->GetDefaultTaskData(kBridgeTask))
    return false;
  theAutoBridgeSelectedHole bridge;
  GuardedHoles(run, bridge, kSelectedHoles);
  return !bridge.Failed();
}

void twTaskMeshHoleFill::theAutoBridgeSelectedHole::Apply(int hole)
{
  const twHole* record = faceSet && mesh && vertexSet ? faceSet->GetHole(hole) : nullptr;
  if (!record || static_cast<int>(record->vertices.size()) < twFillHoleByEarClippingAndBridgeFunc::kBridgeSides)
    return;
  if (!asked_) {
    asked_ = true;
    bridgeRecord_ = twHeldTaskData(app ? app->GetTaskMgr() : nullptr, kBridgeTask);
  }
  if (!bridgeRecord_)
    return;
  twFillHoleByEarClippingAndBridgeFunc::BridgePair pair;
  if (!twFillHoleByEarClippingAndBridgeFunc::FindBridge(*record, *vertexSet, pair))
    return;
  if (!twFillHoleByEarClippingAndBridgeFunc::RunBridge(app, bridgeRecord_.get(), mesh->GetIndex(), hole, pair))
    failed_ = true;
}

// --- All but the largest ------------------------------------------------------------------------

bool twTaskMeshHoleFill::FillAllButLargest(Run& run)
{
  run.surfaces.SetTraversalFilter(true, true, true);
  theFillHoleExceptNFunc except(run.record.keepLargest, run.record.repeatCount,
                                static_cast<uint32_t>(run.record.targetKind));
  GuardedMeshes(run, except, twMeshWalk::kSelectedMeshes);
  return except.Succeeded();
}

bool twTaskMeshHoleFill::theFillHoleExceptNFunc::SelectSmallerHoles()
{
  // Holes of one size count once: the keep_ largest sizes stay open,
  // every hole of a smaller size is selected.
  std::map<int, std::vector<int>> bySize;
  for (const int hole : HoleIds(*faceSet))
    bySize[HoleSides(*faceSet, hole)].push_back(hole);
  if (keep_ < 0 || static_cast<int>(bySize.size()) <= keep_)
    return false;
  faceSet->ClearHoleSelection();
  auto last = bySize.end();
  std::advance(last, -keep_);
  for (auto it = bySize.begin(); it != last; ++it)
    for (const int hole : it->second)
      faceSet->SelectHole(hole);
  return true;
}

void twTaskMeshHoleFill::theFillHoleExceptNFunc::Apply(int)
{
  twTaskMgr* tasks = app ? app->GetTaskMgr() : nullptr;
  if (!faceSet || !tasks)
    return;
  const twHeldTaskData held(tasks, kTaskId);
  auto* record = held.As<twTaskDataMeshHoleFill>();
  if (!record) {
    succeeded_ = false;
    return;
  }
  record->targetKind = static_cast<int32_t>(targetKind_);
  // The widening between rounds takes one ring of faces, whatever the
  // commands left in the default record.
  record->expandRing = 1;
  for (int round = 0; round < rounds_; ++round) {
    if (!SelectSmallerHoles())
      return;
    record->opCode = kFillSelected;
    tasks->RunTaskDirect(kTaskId, record);
    if (!SelectSmallerHoles())
      return;
    record->opCode = kWiden;
    tasks->RunTaskDirect(kTaskId, record);
  }
  // Out of rounds with smaller holes still open.
  if (SelectSmallerHoles()) {
    faceSet->ClearHoleSelection();
    succeeded_ = false;
  }
}

// --- Walks --------------------------------------------------------------------------------------

void twTaskMeshHoleFill::WalkHoles(Run& run, twFaceFunc& func, int mode, const std::atomic<bool>* abort)
{
  for (const int kind : run.kinds)
    run.surfaces.ApplyHoleFunc(&func, mode, kind, abort, 1);
}

void twTaskMeshHoleFill::WalkMeshes(Run& run, twMeshFunc& func, int mode)
{
  for (const int kind : run.kinds)
    run.surfaces.ApplyMeshFunc(&func, mode, kind, nullptr, 1);
}

bool twTaskMeshHoleFill::GuardedHoles(Run& run, twFaceFunc& func, int mode, const std::atomic<bool>* abort)
{
  try {
    WalkHoles(run, func, mode, abort);
    return true;
  } catch (...) {
    RebuildAll(run);
    run.failed = true;
    return false;
  }
}

bool twTaskMeshHoleFill::GuardedMeshes(Run& run, twMeshFunc& func, int mode)
{
  try {
    WalkMeshes(run, func, mode);
    return true;
  } catch (...) {
    RebuildAll(run);
    run.failed = true;
    return false;
  }
}

void twTaskMeshHoleFill::RebuildAll(Run& run)
{
  try {
    theRebuildMeshTopologyFunc rebuild;
    WalkMeshes(run, rebuild, twMeshWalk::kEveryMesh);
  } catch (...) {
  }
}

void twTaskMeshHoleFill::Progress(Run& run, int from, int to) { run.surfaces.SetProgressRange(true, from, to); }

void twTaskMeshHoleFill::ProgressOff(Run& run)
{
  run.surfaces.SetProgressRange(false, 0, 0);
  app_->EndProgress();
}
