/*
 * Turns a mouse drag across a row of quads into a moved or an added line of edges. Drag and
 * release both go through FindCrossing, which finds the quad next to the selected line and the
 * fraction t across it; the drag only previews the result. The release swaps the selected line for
 * the ring of edges that cross the row, then hands that ring to Slide or Insert. Slide finishes at
 * once, while Insert leaves tags on the mesh for a subdivision run, and taggedMesh_ remembers that
 * mesh until the tags are cleared. In modes other than edge mode the mouse handlers pass straight
 * to the serial selection.
 */
#include "twToolMeshQuadEdgeLineEditor.h"

#include "ConstrainedPointEx.h"
#include "twApp.h"
#include "twAttributeIds.h"
#include "twBilinearQuad2f.h"
#include "twDataBaseMgr.h"
#include "twNewTaskRecord.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataEdgeInfo.h"
#include "twTaskDataMeshEdgeFeatureSelect.h"
#include "twTaskDataSubdivideMesh.h"
#include "twTaskMgr.h"
#include "twToolMgr.h"
#include "twVirtualKeys.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <bit>
#include <cmath>
#include <vector>

namespace twQuadLineDetail {

constexpr int kEdgeMode = 7;
constexpr int kFlagRenderStyle = 0x20081;  // long: 5 and 6 are the UV layouts
// Edge feature selection: the ring of parallel quad edges, and the actions.
constexpr int kWalkRing = 6;
constexpr int kSelect = 0;
constexpr int kClearOnly = 4;
// Subdivision of the selected edges by their tags.
constexpr int kSubdivideSelectedEdges = 4;
constexpr int kConstrainedMeshTextures = 2;

// Looks the edge up in both orders, because AsGiven keys keep the order of their ends: side (7, 3)
// of a quad also matches an entry stored as (3, 7).
bool IsSelected(const std::set<twEdgeKey>& selected, int a, int b)
{
  return selected.count(twEdgeKey::AsGiven(a, b)) || selected.count(twEdgeKey::AsGiven(b, a));
}

twVec3f Lerp(const twVec3f& from, const twVec3f& to, float t) { return from + (to - from) * t; }

}  // namespace twQuadLineDetail

twToolMeshQuadEdgeLineEditor::twToolMeshQuadEdgeLineEditor(int objectKind)
    : twToolMeshSerialEdgeSelection(objectKind, true)
{
}

void twToolMeshQuadEdgeLineEditor::OnLeftDownInMode(float x, float y)
{
  dragged_ = false;
  twToolMeshSerialEdgeSelection::OnLeftDownInMode(x, y);
}

// Shows the edge a click would start a line from; once a line is chosen the
// hover shows nothing, the drag shows where the line goes.
void twToolMeshQuadEdgeLineEditor::OnMoveInMode(float x, float y)
{
  if (mode != twQuadLineDetail::kEdgeMode) {
    twToolMeshSerialEdgeSelection::OnMoveInMode(x, y);
    return;
  }
  EraseOverlay();
  if (!PickEdge(x, y))
    return;
  twTriMesh* mesh = EdgeInfoMesh();
  if (!mesh)
    return;
  std::set<twEdgeKey> selected;
  mesh->GetSelectedEdges(selected);
  if (!selected.empty())
    return;
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  const twVec3f* a = vertices ? vertices->GetPoint(edgeInfoData->vertexA) : nullptr;
  const twVec3f* b = vertices ? vertices->GetPoint(edgeInfoData->vertexB) : nullptr;
  if (!a || !b)
    return;
  overlay.p = twVec3d(*a);
  overlay.q = twVec3d(*b);
  DrawOverlay();
}

// Needs both an edge pick and a face pick at the same place. On false, mesh, selected and out may
// already be partly overwritten, so callers may read them only after true. On success edgeInfoData
// still describes the picked edge, and the release takes its mesh index from there.
bool twToolMeshQuadEdgeLineEditor::FindCrossing(float x, float y, twTriMesh*& mesh, std::set<twEdgeKey>& selected,
                                                Crossing& out)
{
  if (!PickEdge(x, y) || !(mesh = EdgeInfoMesh()))
    return false;
  selected.clear();
  mesh->GetSelectedEdges(selected);
  if (selected.empty())
    return false;
  const int style = app_->GetLongFlag(twQuadLineDetail::kFlagRenderStyle);
  pickData.wantUV = style == 5 || style == 6;
  // The quad must be on the mesh whose line the edge pick found.
  if (PickAt(x, y) != mesh || !pickData.faceHit || pickData.meshIndex != edgeInfoData->meshIndex)
    return false;
  twTriSet* faces = mesh->GetTriSet();
  bool first = false;
  if (!faces || !faces->GetQuadInfo(pickData.face, &first))
    return false;
  int q[4];
  faces->GetQuadVertices(q, pickData.face);
  // Takes the first selected side in the quad's own vertex order, so if two sides are selected the
  // earlier one counts as the line.
  int side = -1;
  for (int k = 0; k < 4 && side < 0; ++k)
    if (twQuadLineDetail::IsSelected(selected, q[k], q[(k + 1) % 4]))
      side = k;
  if (side < 0)
    return false;
  // Rotates the corners so that A-B is the selected side and A-D and B-C are the two sides that
  // cross the row. For q = {10, 11, 12, 13} with side 12-13 selected, side is 2, giving a = 12, b
  // = 13, c = 10 and d = 11.
  out.a = q[side];
  out.b = q[(side + 1) % 4];
  out.c = q[(side + 2) % 4];
  out.d = q[(side + 3) % 4];
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  twVec2d corners[4], picked;
  const int ids[4] = {out.a, out.b, out.c, out.d};
  for (int k = 0; k < 4; ++k) {
    const twVec3f* p = vertices ? vertices->GetPoint(ids[k]) : nullptr;
    if (!p || !ProjectToView(twVec3d(*p), corners[k]))
      return false;
  }
  if (!ProjectToView(pickData.point, picked))
    return false;
  const auto flat = [](const twVec2d& p) { return twVec2f(static_cast<float>(p.x), static_cast<float>(p.y)); };
  const twBilinearQuad2f quad{flat(corners[0]), flat(corners[1]), flat(corners[2]), flat(corners[3])};
  // The corners go in as A, B, C, D, so y runs from the line towards the opposite side. If the
  // view shows A (0, 0), B (100, 0), C (100, 50) and D (0, 50), a pick at (30, 20) gives t = 0.4.
  out.t = InverseBilinear2f(quad, flat(picked)).y;
  return true;
}

void twToolMeshQuadEdgeLineEditor::OnLeftDragInMode(float x, float y)
{
  if (mode != twQuadLineDetail::kEdgeMode) {
    twToolMeshSerialEdgeSelection::OnLeftDragInMode(x, y);
    return;
  }
  EraseOverlay();
  // Set before the search, so a drag that has not yet met a quad still counts; the release makes
  // its own search at its own position.
  dragged_ = true;
  twTriMesh* mesh = nullptr;
  std::set<twEdgeKey> selected;
  Crossing crossing;
  if (!FindCrossing(x, y, mesh, selected, crossing))
    return;
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  const float t = crossing.t;
  // The points can be dereferenced unchecked because FindCrossing succeeds only when all four
  // corners have one. The preview spans just the picked quad, not the whole line.
  overlay.p = twVec3d(twQuadLineDetail::Lerp(*vertices->GetPoint(crossing.a), *vertices->GetPoint(crossing.d), t));
  overlay.q = twVec3d(twQuadLineDetail::Lerp(*vertices->GetPoint(crossing.b), *vertices->GetPoint(crossing.c), t));
  DrawOverlay();
}

void twToolMeshQuadEdgeLineEditor::OnLeftUpInMode(float x, float y)
{
  using namespace twQuadLineDetail;
  if (mode != kEdgeMode) {
    twToolMeshSerialEdgeSelection::OnLeftUpInMode(x, y);
    return;
  }
  EraseOverlay();
  const bool dragged = dragged_;
  dragged_ = false;
  if (!dragged)
    return;
  twTriMesh* mesh = nullptr;
  std::set<twEdgeKey> selected;
  Crossing crossing;
  // A release beside the line, or one that would move nothing (t = 0) or
  // fold the quads (t = 1), keeps the line selected for another try.
  if (!FindCrossing(x, y, mesh, selected, crossing) || !(crossing.t > 0.0f && crossing.t < 1.0f))
    return;
  auto* ring =
      twNewTaskRecord<twTaskDataMeshEdgeFeatureSelect>(app_->GetTaskMgr(), twTaskDataMeshEdgeFeatureSelect::kTaskId);
  if (!ring)
    return;
  const int meshIndex = edgeInfoData->meshIndex;
  const bool insert = IsModifierHeld(twModifierKey::Shift);
  // The line's vertices are collected now because the tasks below replace the edge selection.
  // Slide and Insert later need them to tell which end of a crossing edge lies on the line.
  std::set<int> line;
  for (const twEdgeKey& e : selected) {
    line.insert(e.lo);
    line.insert(e.hi);
  }
  ring->targetKind = object_kind_;
  // The line is deselected before the ring is walked, so that the selection read back afterwards
  // stands for the crossing edges.
  ring->opCode = kClearOnly;
  OnTaskRequest(twTaskDataMeshEdgeFeatureSelect::kTaskId, ring, false);
  ring->meshIndex = meshIndex;
  ring->opCode = kSelect;
  ring->method = kWalkRing;
  // B-C runs from the line to the opposite side, so the ring that starts from it is the one
  // crossing this row.
  ring->startV0 = crossing.b;
  ring->startV1 = crossing.c;
  if (OnTaskRequest(twTaskDataMeshEdgeFeatureSelect::kTaskId, ring, false)) {
    std::set<twEdgeKey> crossingEdges;
    mesh->GetSelectedEdges(crossingEdges);
    // Tags left from earlier work would otherwise be read as split weights by the subdivision.
    mesh->ClearEdgeTags();
    if (insert) {
      Insert(*mesh, crossingEdges, line, crossing.t);
    } else {
      // Slide is done with the ring when it returns, so the ring is deselected here. Insert must
      // leave it selected, because the subdivision it starts works on the selected edges.
      Slide(*mesh, crossingEdges, line, crossing.t);
      ring->opCode = kClearOnly;
      OnTaskRequest(twTaskDataMeshEdgeFeatureSelect::kTaskId, ring, false);
    }
  }
  // Gives back the record on each path after its creation, including a failed ring walk.
  ring->Release();
  ResetOverlayState();
  InvalidateMeshTextures(kConstrainedMeshTextures);
  Redraw(twRedrawView::kAllQueued);
}

// Each crossing edge with one end on the line moves that end along it.  A
// vertex of a constrained mesh is put back onto its base surface, found by
// walking from where the edge's two ends lie on it.
void twToolMeshQuadEdgeLineEditor::Slide(twTriMesh& mesh, const std::set<twEdgeKey>& ring, const std::set<int>& line,
                                         float t)
{
  twPointSet* vertices = mesh.GetPointSetSlot(0);
  if (!vertices)
    return;
  const bool constrained = vertices->HasAttribute(twVertexAttr::kConstrainedPoints);
  twSurfaceMgr* surfaces = SurfaceMgr();
  twDataBaseMgr* database = DataBaseMgr();
  for (const twEdgeKey& edge : ring) {
    const bool loOnLine = line.count(edge.lo) > 0;
    const bool hiOnLine = line.count(edge.hi) > 0;
    // Skips edges with both ends on the line, where neither end is the one to move, and edges that
    // do not touch it. For the line {1, 2, 3}, edge (2, 8) moves vertex 2 towards 8, while edge
    // (5, 9) is left alone.
    if (loOnLine == hiOnLine)
      continue;
    const int moving = loOnLine ? edge.lo : edge.hi;
    const int other = loOnLine ? edge.hi : edge.lo;
    const twVec3f* from = vertices->GetPoint(moving);
    const twVec3f* to = vertices->GetPoint(other);
    if (!from || !to)
      continue;
    // The far end is off the line and so is never moved by this loop, which keeps the target
    // independent of the order of the edges. With t = 0.25, a vertex at x = 0 facing one at x = 4
    // goes to x = 1.
    const twVec3f wanted = twQuadLineDetail::Lerp(*from, *to, t);
    if (constrained) {
      const ConstrainedPoint* own = vertices->GetAttr32Value(moving);
      const ConstrainedPoint* far = vertices->GetAttr32Value(other);
      twTriMesh* base = own && surfaces ? surfaces->GetMesh(own->meshId) : nullptr;
      if (base && far) {
        // The two hints pair each end's place on the base surface with its current position, the
        // moving vertex first.
        std::vector<ConstrainedPointEx> hints(2);
        hints[0].point = *own;
        hints[1].point = *far;
        for (int k = 0; k < 3; ++k) {
          hints[0].position[k] = (*from)[k];
          hints[1].position[k] = (*to)[k];
        }
        ConstrainedPoint found;
        float position[3];
        if (base->FindSurfacePoint(hints, &found, &wanted, true, true) &&
            database->GetPickPosition(&found, position, 0, true)) {
          const twVec3f onSurface(position[0], position[1], position[2]);
          // The surface point and the coordinates are written together, so that the vertex's
          // stored constraint and its position agree.
          vertices->SetAttr32Value(moving, &found);
          vertices->SetPointV(moving, &onSurface);
          continue;
        }
      }
    }
    // Reached by vertices of unconstrained meshes, and by constrained ones for which no surface
    // place was found; they take the straight-line point.
    vertices->SetPointV(moving, &wanted);
  }
}

// Tags every crossing edge with the weight its lower vertex gets at the new
// point, then asks for the subdivision of the selected edges (the crossing
// edges).  The run reads the tags on the worker thread, so they are cleared
// when it ends, or at once when it cannot start.
void twToolMeshQuadEdgeLineEditor::Insert(twTriMesh& mesh, const std::set<twEdgeKey>& ring,
                                          const std::set<int>& line, float t)
{
  for (const twEdgeKey& edge : ring) {
    const bool loOnLine = line.count(edge.lo) > 0;
    const bool hiOnLine = line.count(edge.hi) > 0;
    if (!loOnLine && !hiOnLine)
      continue;
    // The new point lies t of the way from the line's end to the far end, so the lower vertex
    // weighs t when it is the far end and 1 - t when it is on the line. With t = 0.25, edge (4, 9)
    // gets 0.25 if 9 is on the line and 0.75 if 4 is.
    const float weight = hiOnLine ? t : 1.0f - t;
    // The tag is an int, so it carries the float's bits; an ordinary conversion would cut each
    // weight between 0 and 1 down to 0.
    mesh.SetEdgeTag(edge.lo, edge.hi, std::bit_cast<int>(weight));
  }
  const int meshIndex = edgeInfoData->meshIndex;
  auto* subdivide = twNewTaskRecord<twTaskDataSubdivideMesh>(app_->GetTaskMgr(), twTaskDataSubdivideMesh::kTaskId);
  bool started = false;
  if (subdivide) {
    subdivide->targetKind = object_kind_;
    subdivide->opCode = twQuadLineDetail::kSubdivideSelectedEdges;
    // Recorded before the request, so that an end of the run reported during the request already
    // finds the mesh to clear.
    taggedMesh_ = meshIndex;
    started = OnTaskRequest(twTaskDataSubdivideMesh::kTaskId, subdivide, false);
    subdivide->Release();
  }
  // Covers both a missing record and a refused request; in either case no run will read the tags.
  if (!started)
    ClearTagsOf(meshIndex);
}

// Looks the mesh up again by its index instead of keeping a pointer across the run. If the mesh is
// gone there is nothing to clear, but taggedMesh_ is still reset.
void twToolMeshQuadEdgeLineEditor::ClearTagsOf(int meshIndex)
{
  twSurfaceMgr* surfaces = SurfaceMgr();
  if (twTriMesh* mesh = surfaces && meshIndex >= 0 ? surfaces->GetMesh(meshIndex) : nullptr)
    mesh->ClearEdgeTags();
  if (taggedMesh_ == meshIndex)
    taggedMesh_ = -1;
}

bool twToolMeshQuadEdgeLineEditor::OnTaskDone(int taskId, twTaskData* data, int state)
{
  // The state is not looked at: whatever the outcome of the subdivision, its tags are no longer
  // needed.
  if (taskId == twTaskDataSubdivideMesh::kTaskId && taggedMesh_ >= 0)
    ClearTagsOf(taggedMesh_);
  return twToolMeshSerialEdgeSelection::OnTaskDone(taskId, data, state);
}

void twToolMeshQuadEdgeLineEditor::ClearTagsOfEndedRun()
{
  // While the application is busy the worker may still be reading the tags, so they stay, and
  // taggedMesh_ with them, for a later call to clear.
  if (taggedMesh_ >= 0 && !app_->IsBusy())
    ClearTagsOf(taggedMesh_);
}

void twToolMeshQuadEdgeLineEditor::Exit(bool sameGroup)
{
  ClearTagsOfEndedRun();
  twToolMeshSerialEdgeSelection::Exit(sameGroup);
}

void twToolMeshQuadEdgeLineEditor::Suspend()
{
  ClearTagsOfEndedRun();
  twToolMeshSerialEdgeSelection::Suspend();
}
