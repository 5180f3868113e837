// twToolMeshPointDragger: the press, drag and release of the vertex
// draggers, and the relaxation of the region around a dragged vertex.
//
// A drag step touches the picked vertex and the rings around it and
// nothing else: the work of a step does not grow with the mesh.  Every
// write waits until what it writes is known to be good: a surface point
// that gives no position moves nothing, and a ring vertex whose projection
// fails stays where it was.

#include "twToolMeshPointDragger.h"

#include "ConstrainedPointEx.h"
#include "twApp.h"
#include "twCamera.h"
#include "twCompSurfaceMgr.h"
#include "twCurveMgr.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twPointSet.h"
#include "twShaderDataClearColor.h"
#include "twShaderDataCompSurfaceDefault.h"
#include "twShaderDataCurveIndex.h"
#include "twShaderDataTriMeshIndex.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCurveInfo.h"
#include "twTaskDataMeshSelection.h"
#include "twTaskDataSmoothMesh.h"
#include "twTaskDataTriangleInfo.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twVertexRingWalk.h"
#include "twVirtualKeys.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

// A sticky tool keeps the vertex of the press for the whole drag; the other kind picks again at
// each step and works like a brush. The mouse rows below act only in mode 6 and otherwise pass to
// the base class.
twToolMeshPointDragger::twToolMeshPointDragger(int objectKind, bool sticky)
    : twToolMeshPointSelectionBase(objectKind), stickyPick(sticky)
{
  mode = 6;
  overlay.kind = kFigureMarkedCircle;
  overlay.lineWidth = 1.0;
  overlay.drawn = false;
}

// --- Life cycle ---------------------------------------------------------------------------------

bool twToolMeshPointDragger::Enter(bool sameGroup)
{
  const bool answer = twToolMeshPointSelectionBase::Enter(sameGroup);
  // Makes GridPress treat the first grid hit as a new one and select its surface.
  lastPickedMesh = -1;
  // The pick of the tool's own kind: the press picks its vertices there.
  switch (object_kind_) {
    case kKindConstrained:
      if (lists.meshIndexConstrained)
        lists.meshIndexConstrained->enabled = true;
      break;
    case kKindGrids:
      if (lists.meshIndexKind)
        lists.meshIndexKind->enabled = true;
      break;
    default:
      if (lists.meshIndex)
        lists.meshIndex->enabled = true;
      break;
  }
  if (selectionData)
    selectionData->targetKind = object_kind_;
  if (object_kind_ == kKindGrids) {
    if (twCompSurfaceMgr* composites = CompSurfaces())
      composites->ClearSelection();
  } else if (object_kind_ == kKindConstrained) {
    app_->SetBooleanFlag(kFlagVertexToolActive, true, true);
    ShowConstrainedPickRecords();
    FollowConstrainedDepth();
  }
  RefreshViews(false);
  return answer;
}

void twToolMeshPointDragger::Exit(bool sameGroup)
{
  // Cleared for every object kind, although Enter sets it for constrained meshes only.
  app_->SetBooleanFlag(kFlagVertexToolActive, false, true);
  twToolMeshPointSelectionBase::Exit(sameGroup);
}

// Another tool on top may have drawn into the view's texture layers.
void twToolMeshPointDragger::Suspend()
{
  InvalidateViewTextures();
  twToolMeshPointSelectionBase::Suspend();
}

void twToolMeshPointDragger::Resume()
{
  InvalidateViewTextures();
  twToolMeshPointSelectionBase::Resume();
}

void twToolMeshPointDragger::AfterResume() { RefreshViews(true); }

// Carries two flags over to the draw records when they change while the tool is active. The base
// class is told of every change, handled here or not.
bool twToolMeshPointDragger::AfterFlagChange(int kind, int flagId)
{
  if (kind == 0 && flagId == kFlagConstrainedDepth) {
    FollowConstrainedDepth();
  } else if (kind == 0 && flagId == kFlagFrontPicks) {
    const bool front = app_->GetBooleanFlag(kFlagFrontPicks);
    for (twShaderDataTriMeshIndex* r : {lists.meshIndexConstrained, lists.layerIndexConstrained})
      if (r)
        r->pickFlag = front;
  }
  return twToolMeshPointSelectionBase::AfterFlagChange(kind, flagId);
}

void twToolMeshPointDragger::ShowConstrainedPickRecords()
{
  if (lists.meshIndexConstrained) {
    lists.meshIndexConstrained->enabled = true;
    lists.meshIndexConstrained->pickFlag = true;
  }
  if (lists.layerIndexConstrained) {
    lists.layerIndexConstrained->enabled = true;
    lists.layerIndexConstrained->pickFlag = app_->GetBooleanFlag(kFlagFrontPicks);
  }
  if (lists.layerCurveIndex)
    lists.layerCurveIndex->enabled = true;
  if (lists.layerClearWhite)
    lists.layerClearWhite->enabled = true;
}

void twToolMeshPointDragger::FollowConstrainedDepth()
{
  const bool on = app_->GetBooleanFlag(kFlagConstrainedDepth);
  for (twShaderDataClearColor* r : {lists.clearDepth, lists.layerClearDepth, lists.uvClearDepth2})
    if (r)
      r->enabled = on;
}

void twToolMeshPointDragger::RedrawUVListHere()
{
  twDisplayMgr* display = app_->GetDisplayMgr();
  SetRedrawMode(lists.uvList);
  Redraw(display->GetActiveView());
  SetRedrawMode(lists.mainList);
}

// Null without a surface manager or a picked mesh, so callers test the result unless a step before
// has proved it.
twTriMesh* twToolMeshPointDragger::PickedMesh()
{
  twSurfaceMgr* surfaces = SurfaceMgr();
  return surfaces && pickedMesh >= 0 ? surfaces->GetMesh(pickedMesh) : nullptr;
}

twCompSurfaceMgr* twToolMeshPointDragger::CompSurfaces() { return DataBaseMgr()->GetCompSurfaceMgr(); }

// --- Modifiers ----------------------------------------------------------------------------------

twToolMeshPointDragger::LockRequest twToolMeshPointDragger::RequestedLock()
{
  // Shift is asked first: with both keys held the vertex is unlocked.
  if (IsModifierHeld(twModifierKey::Shift))
    return LockRequest::Unlock;
  if (IsModifierHeld(twModifierKey::Ctrl))
    return LockRequest::Lock;
  return LockRequest::None;
}

// Without a modifier the vertex keeps the lock state it has; a vertex that is out of range or no
// longer used is left alone.
void twToolMeshPointDragger::ApplyLockRequest(twPointSet* vertices, int vertex)
{
  const LockRequest request = RequestedLock();
  if (request == LockRequest::None || !vertices || vertex < 0 || vertex >= vertices->GetNumElements() ||
      !vertices->IsElementUsed(vertex))
    return;
  vertices->SetElementLocked(vertex, request == LockRequest::Lock);
}

// --- Mouse rows of mode 6 -----------------------------------------------------------------------

void twToolMeshPointDragger::PressAt(float x, float y)
{
  PickVertex(x, y);
  if (object_kind_ == kKindGrids) {
    GridPress();
  } else if (object_kind_ == kKindConstrained) {
    FollowConstrainedDepth();
    twTriMesh* mesh = pickedVertex >= 0 ? PickedMesh() : nullptr;
    if (twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr) {
      ApplyLockRequest(vertices, pickedVertex);
      // Taken before anything moves: relax mode 1 needs the positions of this moment, both for the
      // picked vertex's shift and for the rings.
      vertices->BackupAttribute(27);
    }
  }
  // Set after GridPress, which compares it with the new pick to see whether the grid has changed.
  lastPickedMesh = pickedMesh;
}

void twToolMeshPointDragger::OnLeftDownInMode(float x, float y)
{
  if (mode != 6) {
    twToolMeshPointSelectionBase::OnLeftDownInMode(x, y);
    return;
  }
  PressAt(x, y);
}

void twToolMeshPointDragger::OnLeftDragInMode(float x, float y)
{
  if (mode != 6) {
    twToolMeshPointSelectionBase::OnLeftDragInMode(x, y);
    return;
  }
  switch (DragStep(x, y)) {
    case DragResult::Nothing:
      break;
    case DragResult::Layout:
      if (app_->GetBooleanFlag(kFlagConstrainedDepth)) {
        SetRedrawMode(lists.mainList);
        Redraw(twRedrawView::kAllQueued);
      } else {
        RedrawUVListHere();
      }
      break;
    case DragResult::Surface:
      RedrawUVListHere();
      break;
  }
}

twToolMeshPointDragger::DragResult twToolMeshPointDragger::DragStep(float x, float y)
{
  // A brush makes a full press at every step, so whatever PressAt and GridPress do must stand
  // being repeated during one drag.
  if (!stickyPick)
    PressAt(x, y);
  if (pickedMesh < 0 || pickedVertex < 0)
    return DragResult::Nothing;

  ConstrainedPoint target;
  // The curve pick runs last in this chain, only for a sticky tool with snapping on and Shift or
  // Ctrl held. The same keys ask for unlocking or locking at the press and the release.
  const bool snapped = stickyPick && app_->GetBooleanFlag(kFlagCurveSnap) &&
                       (IsModifierHeld(twModifierKey::Shift) || IsModifierHeld(twModifierKey::Ctrl)) &&
                       CurvePointAt(x, y, target) != CurveHit::None;
  app_->SetLongFlag(kFlagCursor, snapped ? kCursorOnCurve : kCursorPlainPointer, true);

  const int frameKey = app_->GetLongFlag(kFlagFrameKey);
  // Key 0 goes on to the surface drag. Keys 5 and 6 are the layouts of the first and second
  // texture coordinates, which need no surface under the cursor and so branch off before the
  // surface pick. Other keys drag nothing.
  if (frameKey != 0) {
    if (frameKey != 5 && frameKey != 6)
      return DragResult::Nothing;
    DragUV(x, y, frameKey);
    return DragResult::Layout;
  }
  // After a snap the target is already filled, and the surface pick would overwrite it with the
  // point of a face.
  if (!snapped && !PickSurfaceTarget(x, y, target))
    return DragResult::Nothing;

  if (object_kind_ == kKindGrids) {
    GridDrag(target);
    if (lists.uvCompSurface)
      lists.uvCompSurface->enabled = app_->GetBooleanFlag(kFlagGridSurface);
  } else if (object_kind_ == kKindConstrained) {
    MoveConstrainedVertex(target);
    FollowConstrainedDepth();
  }
  return DragResult::Surface;
}

void twToolMeshPointDragger::OnLeftUpInMode(float x, float y)
{
  if (mode != 6) {
    twToolMeshPointSelectionBase::OnLeftUpInMode(x, y);
    return;
  }
  switch (object_kind_) {
    case kKindMeshes:
      InvalidateMeshTextures(1);
      break;
    case kKindGrids:
      if (pickedVertex >= 0)
        GridRelease();
      InvalidateMeshTextures(3);
      break;
    case kKindConstrained:
      if (pickedVertex >= 0) {
        twTriMesh* mesh = PickedMesh();
        if (twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr) {
          // Asked again at the release, so a key pressed in the middle of the drag still locks or
          // unlocks the vertex.
          ApplyLockRequest(vertices, pickedVertex);
          // The backup lasts for one gesture; the next press takes a new one.
          vertices->DeleteAttributeBackup(27);
        }
      }
      InvalidateMeshTextures(2);
      FollowConstrainedDepth();
      break;
    default:
      InvalidateMeshTextures(kAllTextureLayers);
      break;
  }
  RefreshViews(true);
}

// --- Targets ------------------------------------------------------------------------------------

// The pick record looks at the plain meshes for this one pick: the target
// lies on the reference surface, not on the vertices being dragged.
bool twToolMeshPointDragger::PickSurfaceTarget(float x, float y, ConstrainedPoint& target)
{
  pickData.targetKind = kKindMeshes;
  pickData.wantVertex = false;
  PickAt(x, y);
  // Set back before the first return, so that a miss too leaves the record looking for the tool's
  // own kind.
  pickData.targetKind = object_kind_;
  if (!pickData.hit || !pickData.faceHit)
    return false;
  // Reset, because the caller may already have passed this point to a curve pick that found
  // nothing.
  target = ConstrainedPoint{};
  target.kind = ConstrainedPoint::kFace;
  target.meshId = pickData.meshIndex;
  target.element = pickData.face;
  target.face = {static_cast<float>(pickData.u), static_cast<float>(pickData.v)};
  return true;
}

// --- Constrained meshes -------------------------------------------------------------------------

int twToolMeshPointDragger::RingCount() const { return std::max(0, static_cast<int>(app_->GetLongFlag(kFlagRings))); }

float twToolMeshPointDragger::RingWeight(int k, int rings) const
{
  const float w0 = app_->GetFloatFlag(kFlagWeight) * app_->GetFloatFlag(kFlagWeightScale);
  const float step = rings > 0 ? w0 * 0.9f / static_cast<float>(rings) : 0.0f;
  return w0 - static_cast<float>(k - 1) * step;
}

bool twToolMeshPointDragger::MoveConstrainedVertex(const ConstrainedPoint& target)
{
  // The relaxation needs the placement to have succeeded: only then is the picked mesh known to
  // exist and the vertex's new point stored for TranslateRegion to read.
  if (!PlaceConstrainedVertex(target))
    return false;
  RelaxConstrainedRegion(*PickedMesh(), pickedVertex);
  return true;
}

bool twToolMeshPointDragger::PlaceConstrainedVertex(const ConstrainedPoint& target)
{
  twTriMesh* mesh = PickedMesh();
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  if (!vertices || pickedVertex < 0 || pickedVertex >= vertices->GetNumElements() ||
      !vertices->IsElementUsed(pickedVertex))
    return false;
  twDataBaseMgr* database = DataBaseMgr();
  // Position and normal are both fetched before the first write, so a target lacking either leaves
  // the vertex whole.
  float position[3], normal[3];
  if (!database->GetPickPosition(&target, position, 0, true) ||
      !database->GetSurfacePointNormal(&target, normal, false))
    return false;
  const twVec3f p(position[0], position[1], position[2]);
  const twVec3f n(normal[0], normal[1], normal[2]);
  // The surface point, the position and the normal change together. The surface point says where
  // on the reference mesh the vertex lies, and the relaxation starts its projections from it.
  vertices->SetAttr32Value(pickedVertex, &target);
  vertices->SetPointV(pickedVertex, &p);
  vertices->SetNormal(pickedVertex, &n);
  return true;
}

void twToolMeshPointDragger::RelaxConstrainedRegion(twTriMesh& mesh, int vertex)
{
  twPointSet* vertices = mesh.GetPointSetSlot(0);
  if (!vertices || RingCount() == 0)
    return;
  // Mode 1 carries the rings along by the picked vertex's shift since the press, mode 2 by its
  // shift from the rest shape; any other value smooths them.
  switch (app_->GetLongFlag(kFlagRelaxMode)) {
    case 1:
      // Only positions the press saw can be translated from.
      if (vertices->IsCoveredByBackup(27, vertex))
        TranslateRegion(mesh, vertex, vertices->GetAttributeBackupArrayVec3f(27));
      break;
    case 2:
      // A mesh without rest positions is not relaxed in this mode; it does not fall back to
      // smoothing.
      if (vertices->HasAttribute(28))
        TranslateRegion(mesh, vertex, vertices->GetAttributeArrayVec3f(28));
      break;
    default:
      SmoothRegion(mesh, vertex);
      break;
  }
}

void twToolMeshPointDragger::SmoothRegion(twTriMesh& mesh, int vertex)
{
  twPointSet& vertices = *mesh.GetPointSetSlot(0);
  // The cast gives null if the task has no default data or data of another type, and the area
  // average is used then.
  const auto* smoothing =
      dynamic_cast<const twTaskDataSmoothMesh*>(app_->GetTaskMgr()->GetDefaultTaskData(twTaskDataSmoothMesh::kTaskId));
  // Point average for the point-average smoother, else the area average.
  const unsigned method = smoothing && smoothing->positionMethod == 5 ? 2u : 8u;
  const bool moveBoundaries = app_->GetBooleanFlag(kFlagMoveBoundaries);
  // From a boundary vertex the smoothing stays on the boundary; from an
  // interior one it leaves the boundary alone unless asked.
  const bool fromBoundary = mesh.GetVertexFanState(vertex) != 0;
  const int rings = RingCount();
  twVertexRingWalk walk(mesh, vertex, true);
  for (int k = 1; k <= rings; ++k) {
    const float weight = RingWeight(k, rings);
    for (const int v : walk.Grow()) {
      if (vertices.IsElementLocked(v))
        continue;
      const bool boundary = mesh.GetVertexFanState(v) != 0;
      // A drag from a boundary vertex skips interior vertices and does not ask the flag; a drag
      // from an interior one skips boundary vertices unless the flag is on.
      if (fromBoundary ? !boundary : (boundary && !moveBoundaries))
        continue;
      walk.Accept(v);
      mesh.ApplyVertexOperationAt(27, v, weight, method, true);
    }
  }
}

// Moves each ring vertex by the picked vertex's shift times the ring's weight, then projects it
// onto the reference mesh. The picked vertex must already be in its new place. The goal is counted
// from the array passed in, not from the current position, so repeated drag steps do not add up.
void twToolMeshPointDragger::TranslateRegion(twTriMesh& mesh, int vertex, const twVec3f* from)
{
  twPointSet& vertices = *mesh.GetPointSetSlot(0);
  twSurfaceMgr* surfaces = SurfaceMgr();
  // The surface point PlaceConstrainedVertex stored; its mesh is the reference the rings are
  // projected onto.
  const ConstrainedPoint* own = vertices.GetAttr32Value(vertex);
  twTriMesh* reference = surfaces && own ? surfaces->GetMesh(own->meshId) : nullptr;
  if (!from || !reference)
    return;
  twDataBaseMgr* database = DataBaseMgr();
  const twVec3f d = *vertices.GetPoint(vertex) - from[vertex];
  // Each projection starts from the points already found: the picked
  // vertex's first, then those of the rings moved before it.
  std::vector<ConstrainedPointEx> hints(1);
  hints[0].point = *own;
  const twVec3f at = *vertices.GetPoint(vertex);
  hints[0].position[0] = at.x;
  hints[0].position[1] = at.y;
  hints[0].position[2] = at.z;
  const bool moveBoundaries = app_->GetBooleanFlag(kFlagMoveBoundaries);
  // Comparing the pointers tells the press positions from the rest positions. Only the backup may
  // fail to cover a vertex, so only it needs the test in the loop.
  const bool fromBackup = from == vertices.GetAttributeBackupArrayVec3f(27);
  const int rings = RingCount();
  twVertexRingWalk walk(mesh, vertex, true);
  for (int k = 1; k <= rings; ++k) {
    const float weight = RingWeight(k, rings);
    for (const int v : walk.Grow()) {
      if (vertices.IsElementLocked(v) || (!moveBoundaries && mesh.GetVertexFanState(v) != 0))
        continue;
      walk.Accept(v);
      // Without a press position there is nothing to count the goal from, so the vertex stays
      // where it is, though the walk has accepted it.
      if (fromBackup && !vertices.IsCoveredByBackup(27, v))
        continue;
      // If the picked vertex has moved by (2, 0, 0) and the weight is 0.5, a vertex that started
      // at (5, 1, 0) aims for (6, 1, 0), wherever earlier steps have put it.
      const twVec3f wanted = from[v] + d * weight;
      ConstrainedPoint found;
      float position[3];
      if (!reference->FindSurfacePoint(hints, &found, &wanted, true, true) ||
          !database->GetPickPosition(&found, position, 0, true))
        continue;
      const twVec3f p(position[0], position[1], position[2]);
      vertices.SetAttr32Value(v, &found);
      vertices.SetPointV(v, &p);
      ConstrainedPointEx hint;
      hint.point = found;
      hint.position[0] = p.x;
      hint.position[1] = p.y;
      hint.position[2] = p.z;
      hints.push_back(hint);
    }
  }
}

// --- Texture-coordinate layouts -----------------------------------------------------------------

void twToolMeshPointDragger::DragUV(float x, float y, int frameKey)
{
  twCamera* camera = app_->GetDisplayMgr()->GetActiveCamera();
  twTriMesh* mesh = PickedMesh();
  if (!camera || !mesh)
    return;
  // The layout lies in the plane z = 0.
  const twLine3d ray = camera->Unproject(x, y);
  // A ray parallel to the layout never meets it, and the division below would blow up.
  if (std::fabs(ray.direction.z) < 1e-8)
    return;
  // The height along the ray is origin.z + t * direction.z, which is zero at t = -origin.z /
  // direction.z. From height 10 with direction.z = -2 that is t = 5.
  const twVec3d hit = ray.PointAt(-ray.origin.z / ray.direction.z);
  const twVec2f uv(static_cast<float>(hit.x), static_cast<float>(hit.y));
  // An infinite or undefined coordinate would spread from the picked vertex to its neighbours
  // through the relaxation.
  if (!std::isfinite(uv.x) || !std::isfinite(uv.y))
    return;
  const bool second = frameKey == 6;
  // A brush places nothing under the cursor; it only relaxes the rings below.
  if (stickyPick) {
    // The face goes along with the vertex, since a vertex on a seam has more than one coordinate
    // and the face tells which one is meant.
    if (second)
      mesh->SetCornerUV2(pickedFace, pickedVertex, &uv);
    else
      mesh->SetCornerUV(pickedFace, pickedVertex, &uv);
  }
  const int rings = RingCount();
  if (rings == 0)
    return;
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  const bool moveBoundaries = app_->GetBooleanFlag(kFlagMoveBoundaries);
  twVertexRingWalk walk(*mesh, pickedVertex, stickyPick);
  twUVSet corners;
  for (int k = 1; k <= rings; ++k) {
    const float weight = RingWeight(k, rings);
    for (const int v : walk.Grow()) {
      if (vertices->IsElementLocked(v))
        continue;
      // Boundary and seam vertices are accepted into the walk and only then left unmoved, whereas
      // a locked vertex is never accepted.
      walk.Accept(v);
      if (!moveBoundaries && mesh->GetVertexFanState(v) != 0)
        continue;
      // A vertex on a seam keeps its coordinates: they belong to two
      // pieces of the layout.
      const twUVSet& own = second ? mesh->GetVertexCornerUVs2(corners, v) : mesh->GetVertexCornerUVs(corners, v);
      // This also passes over a vertex that has no coordinate at all.
      if (own.size() != 1)
        continue;
      const twVec2f current = *own.begin();
      twVec2f target;
      if (!RelaxedUV(*mesh, v, second, target))
        continue;
      // Goes the weight's share of the way: from (0.2, 0.4) towards (0.6, 0.4) with weight 0.5
      // gives (0.4, 0.4).
      const twVec2f moved = current + (target - current) * weight;
      if (second)
        mesh->SetVertexUV2(v, &moved);
      else
        mesh->SetVertexUV(v, &moved);
    }
  }
}

// Where the UV of a vertex off any seam settles: on a quad grid the
// crossing of the two grid lines through it, elsewhere the mean of its
// neighbours.  False when no neighbour gives a coordinate.
bool twToolMeshPointDragger::RelaxedUV(twTriMesh& mesh, int vertex, bool second, twVec2f& target)
{
  // A neighbour's coordinate as a face around the vertex uses it: on the
  // vertex's side of any seam the neighbour lies on.
  const auto seenFrom = [&](int neighbour, twVec2f& out) {
    return (second ? mesh.FindVertexUVIndex2(vertex, neighbour, &out)
                   : mesh.FindVertexUVIndex(vertex, neighbour, &out)) >= 0;
  };
  std::vector<std::pair<int, int>> edges;
  mesh.GetQuadEdges(edges, vertex);
  // Four edges mean two grid lines crossing at the vertex. Ends 0 and 2 are taken as one line and
  // 1 and 3 as the other, which relies on GetQuadEdges listing the edges in turn around the
  // vertex. If one end has no coordinate, the mean further down is used.
  if (edges.size() == 4) {
    twVec2f uv[4];
    bool found = true;
    for (int k = 0; k < 4 && found; ++k) {
      // The vertex may be either end of the pair; the neighbour is the other one.
      const int far = edges[k].first == vertex ? edges[k].second : edges[k].first;
      found = seenFrom(far, uv[k]);
    }
    if (found) {
      const twVec2f& a = uv[0];
      const twVec2f& b = uv[2];
      const twVec2f& c = uv[1];
      const twVec2f& d = uv[3];
      const float ab = (a - b).Length();
      const float cd = (c - d).Length();
      // Four coinciding ends span nothing to weigh the lines by: the mean
      // of the neighbours is taken instead.
      if (2.0 * (static_cast<double>(ab) + cd) >= 1e-12) {
        // The mean of the two lines' midpoints, each weighted by the length of the other line, so
        // the shorter line counts for more. With ends (0, 0) and (4, 0), and (1, 1) and (1, -1),
        // the lengths are 4 and 2 and the midpoints (2, 0) and (1, 0); the result is (16 / 12, 0),
        // about (1.33, 0).
        target = ((a + b) * cd + (c + d) * ab) * (1.0f / (2.0f * (ab + cd)));
        return true;
      }
    }
  }
  twVec2f sum(0.0f, 0.0f);
  int count = 0;
  twUVSet corners;
  // The neighbour set is the mesh's buffer: copied before the UV reads.
  const std::set<int> neighbours = mesh.GetVertexNeighbours2(vertex);
  for (const int n : neighbours) {
    const twUVSet& at = second ? mesh.GetVertexCornerUVs2(corners, n) : mesh.GetVertexCornerUVs(corners, n);
    twVec2f uv;
    // A neighbour with a single coordinate gives it directly. Otherwise the coordinate on this
    // vertex's side is looked up, and a neighbour without one is left out of both the sum and the
    // count.
    if (at.size() == 1)
      uv = *at.begin();
    else if (!seenFrom(n, uv))
      continue;
    sum += uv;
    ++count;
  }
  if (count == 0)
    return false;
  target = sum * (1.0f / static_cast<float>(count));
  return true;
}

// --- Composite-surface grids --------------------------------------------------------------------

void twToolMeshPointDragger::GridPress()
{
  twCompSurfaceMgr* composites = CompSurfaces();
  twDisplayMgr* display = app_->GetDisplayMgr();
  // A miss clears the selection and redraws once, when the pick before it had hit a grid. Further
  // misses do nothing, which matters because a brush comes through here at every drag step.
  if (pickedMesh < 0) {
    if (lastPickedMesh != -1) {
      lastPickedMesh = -1;
      if (composites)
        composites->ClearSelection();
      SetRedrawMode(lists.mainList);
      Redraw(twRedrawView::kAllQueued);
    }
    return;
  }
  twTriMesh* mesh = PickedMesh();
  if (pickedMesh != lastPickedMesh) {
    if (composites) {
      composites->ClearSelection();
      if (mesh)
        composites->SelectObject(static_cast<int>(mesh->GetSubKind()), true);
    }
    SetRedrawMode(lists.layerList);
    Redraw(display->GetActiveView());
  }
  // For a sticky tool only: a brush would change the lock of every vertex it passes over while a
  // key is held.
  if (stickyPick && mesh)
    ApplyLockRequest(mesh->GetPointSetSlot(0), pickedVertex);
}

void twToolMeshPointDragger::GridRelease()
{
  twTriMesh* mesh = PickedMesh();
  if (mesh)
    ApplyLockRequest(mesh->GetPointSetSlot(0), pickedVertex);
  // Only after the lock request, which still needs the picked mesh. With both at -1 the next press
  // selects its surface anew; a sticky tool leaves the present selection standing until then.
  pickedMesh = lastPickedMesh = -1;
  if (stickyPick)
    return;
  if (twCompSurfaceMgr* composites = CompSurfaces())
    composites->ClearSelection();
  SetRedrawMode(lists.mainList);
  Redraw(twRedrawView::kAllQueued);
}

void twToolMeshPointDragger::GridDrag(const ConstrainedPoint& target)
{
  twCompSurfaceMgr* composites = CompSurfaces();
  twTriMesh* mesh = PickedMesh();
  if (!composites || !mesh)
    return;
  // The sub-kind of a grid mesh carries the index of its composite surface; GridPress selects the
  // surface by it too.
  const int surface = static_cast<int>(mesh->GetSubKind());
  int row = 0, column = 0, rows = 0, columns = 0;
  if (!composites->GetGridCell(surface, pickedVertex, &row, &column) ||
      !composites->GetGridSize(surface, &rows, &columns))
    return;
  const int stepMode = app_->GetLongFlag(kFlagGridStepMode);
  const int rings = RingCount();
  // The weight of the point itself, which is the same as that of the first ring and holds without
  // any rings too.
  const float w0 = RingWeight(1, rings);

  if (!composites->IsGridBoundary(surface, row, column)) {
    // A sticky tool puts the point on the target outright; a brush only draws it there by the
    // weight.
    if (stickyPick)
      composites->SetGridPoint(surface, row, column, target);
    else
      composites->MoveGridPoint(surface, row, column, target, w0, stepMode);
    // Each square ring around the point settles towards where its points
    // are; the boundary rows and columns are the curves' and stay.
    for (int k = 1; k <= rings; ++k) {
      const float weight = RingWeight(k, rings);
      // Clamped to the interior, 1 to size - 2. For the point at row 2, column 1 of a 6 by 6 grid,
      // ring 2 runs over rows 1 to 4 and columns 1 to 3, and the test below keeps the six points
      // on row 4 or column 3.
      for (int i = std::max(row - k, 1); i <= std::min(row + k, rows - 2); ++i)
        for (int j = std::max(column - k, 1); j <= std::min(column + k, columns - 2); ++j) {
          // Only the rim of the square belongs to ring k; the points inside it were moved with
          // smaller k and a larger weight.
          if (std::max(std::abs(i - row), std::abs(j - column)) != k)
            continue;
          const int vertex = composites->GetGridVertex(surface, i, j);
          if (vertex < 0)
            continue;
          ConstrainedPoint own;
          own.kind = ConstrainedPoint::kVertex;
          own.meshId = pickedMesh;
          own.element = vertex;
          composites->MoveGridPoint(surface, i, j, own, weight, stepMode);
        }
    }
    return;
  }
  // Boundary points move with a sticky tool only; a brush leaves the boundary curves as they are.
  if (!stickyPick)
    return;
  // Sides: 3 the first row, 1 the last, 0 the first column, 2 the last.
  const int side = row == 0 ? 3 : row == rows - 1 ? 1 : column == 0 ? 0 : 2;
  // Rows are tested before columns, so a corner belongs to the first or last row: the point (0, 0)
  // is on side 3 at position 0.
  const int along = side == 3 || side == 1 ? column : row;
  // Entry 0 is for the dragged point and entry k for the points k steps away. With w0 = 0.5 and
  // three rings the list is 0.5, 0.5, 0.35, 0.2.
  std::vector<float> weights(static_cast<size_t>(rings) + 1);
  weights[0] = w0;
  for (int k = 1; k <= rings; ++k)
    weights[static_cast<size_t>(k)] = RingWeight(k, rings);
  // The boundary is updated only when the curve did move.
  if (composites->MoveBoundaryCurve(surface, side, along, rings, weights.data(), target))
    composites->UpdateBoundary(surface, side);
}
