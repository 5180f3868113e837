/*
 * Each mouse handler asks ActiveRole which kind of view is active and branches on the answer, so
 * one tool behaves in three ways. Picks go through RunPick, which leaves its hit in anchorPick_
 * for the caller to read before the next pick. The current anchor in anchor_ is set by a click in
 * the source or target view and used by PinAnchor, also on every step of a drag. Pins and brush
 * strokes both select vertices, call RunMorph on them and clear the selection again. Enter
 * switches the display to the per-view mode and Exit undoes that before it refits the views.
 */
#include "twToolMeshMorphAnchorEditor.h"

#include "ConstrainedPoint.h"
#include "ConstrainedPointEx.h"
#include "theCreateTentaclCPEXFunc.h"
#include "theReComputeSelectPointNormalFunc.h"
#include "theRelaxhMeshOnTargetBaseFunc.h"
#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twBox.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twElementSet.h"
#include "twMarkerMgr.h"
#include "twMarkerSearch.h"
#include "twMat4.h"
#include "twMsg.h"
#include "twNewTaskRecord.h"
#include "twPointSet.h"
#include "twShaderData.h"
#include "twShaderDataMarker.h"
#include "twShaderDataTriMeshIndex.h"
#include "twShaderDataTriMeshVisible.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCMeshMorph.h"
#include "twTaskDataMeshSelection.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"
#include "twVirtualKeys.h"
#include "twWalkModes.h"

#include <initializer_list>
#include <set>
#include <vector>

// Named: the sources of the module share unity batches.
namespace morph_anchor {

constexpr int kTaskTrianglePick = 0x2000;
constexpr int kTaskMorph = 0x202C;

constexpr int kFlagSourceView = 0x2008B;  // long: view id
constexpr int kFlagTargetView = 0x2008C;  // long: view id
constexpr int kFlagDisplayMode = 0x20070; // long: 8 while the tool is current
constexpr int kPerViewDisplay = 8;
constexpr int kFlagMarkersShown = 0x10143;
constexpr int kFlagMeshesShown = 0x10105;
constexpr int kFlagHoleOutlines = 0x1010D;
constexpr int kFlagFlat2 = 0x10123;
constexpr int kFlagKindA = 0x1012A;
constexpr int kFlagKindB = 0x1012B;
constexpr int kFlagFitBrush = 0x10D00;  // bool: size the brush to the next mesh picked
constexpr int kFlagBrushRadius = 0x44002;  // float, model units

constexpr uint16_t kMsgCoordinates = 15;

constexpr int kConstrainedMeshes = 0x1A000000;
constexpr int kRestPositions = 28;
constexpr int kPositions = 27;
constexpr int kAnchorAttribute = theRelaxhMeshOnTargetBaseFunc::kAnchors;
constexpr int kTentacleAttribute = theRelaxhMeshOnTargetBaseFunc::kTentacles;
constexpr int kRelaxRings = 5;

// Morphing: the selected vertices (the header's operation code is the
// vertex scope), snapped, then relaxed and moved.
constexpr int kScopeSelectedVertices = 2;
constexpr int kSnapAndRelax = 5;
// Mesh selection: the vertices in the sphere around the picked face; the
// vertex selection emptied.
constexpr int kSelectVertices = 11;
constexpr int kSphereAtPick = 3;
constexpr int kClearVertices = 24;

constexpr int kDiscAtPoint = 16;  // figure of the XOR overlay
constexpr float kCrossLineWidth = 2.0f;
constexpr float kCrossHalfSize = 10.0f;
constexpr double kSmallestBrushMesh = 1e-4;

// Every view queued with its textures stale and its camera fitted.
constexpr int kRefitAllViews = -5;
constexpr int kBrushLayer = 2;
constexpr int kAllLayers = 8;

// The vertex attribute 3 of the set, made filled with -1 ("no anchor") when
// the set has none yet, as the morphing task's snapping makes it.
int32_t* AnchorLinks(twPointSet& vertices, bool create)
{
  // With create false, a set without links stays untouched and the answer is null, so a mere
  // lookup never adds the attribute to a mesh.
  if (!vertices.HasAttribute(kAnchorAttribute)) {
    if (!create || !vertices.CreateAttribute(kAnchorAttribute))
      return nullptr;
    // The fill value is a byte: four bytes of 0xFF read back as one int32_t of -1.
    vertices.FillAttribute(kAnchorAttribute, 0xFF);
  }
  return vertices.GetAttributeArrayLong(kAnchorAttribute);
}

bool IsLiveVertex(twPointSet& vertices, int v)
{
  // The range is tested first, so IsElementUsed is asked only about indices inside the set. Being
  // in range is not enough, because a slot can be out of use.
  return v >= 0 && v < vertices.GetNumElements() && vertices.IsElementUsed(v);
}

}  // namespace morph_anchor

twToolMeshMorphAnchorEditor::twToolMeshMorphAnchorEditor(int objectKind) : twToolMeshMarkerEditor(objectKind, 0)
{
  anchorPick_.targetKind = objectKind;
  crosshair_.lineWidth = morph_anchor::kCrossLineWidth;
  crosshair_.halfSize = morph_anchor::kCrossHalfSize;
  preview_.kind = morph_anchor::kDiscAtPoint;
}

// --- Views --------------------------------------------------------------------------------------

twToolMeshMorphAnchorEditor::Role twToolMeshMorphAnchorEditor::ActiveRole()
{
  // The source flag is tested first, so a view named by both flags acts as the source view. A view
  // that neither flag names is a brush view.
  const int view = app_->GetDisplayMgr()->GetActiveView();
  if (view == app_->GetLongFlag(morph_anchor::kFlagSourceView))
    return Role::Source;
  if (view == app_->GetLongFlag(morph_anchor::kFlagTargetView))
    return Role::Target;
  return Role::Brush;
}

void twToolMeshMorphAnchorEditor::RedrawNowInToolMode()
{
  // The draw happens between the two mode changes, so it uses the tool's mode while later draws
  // get back the mode found here.
  twDisplayMgr* display = app_->GetDisplayMgr();
  const int before = display->GetRedrawMode();
  SetRedrawMode(RedrawMode());
  display->Redraw(display->GetActiveView());
  SetRedrawMode(before);
}

void twToolMeshMorphAnchorEditor::RequestRedrawInToolMode(int view)
{
  twDisplayMgr* display = app_->GetDisplayMgr();
  const int before = display->GetRedrawMode();
  SetRedrawMode(RedrawMode());
  display->RequestRedraw(view);
  SetRedrawMode(before);
}

bool twToolMeshMorphAnchorEditor::Enter(bool sameGroup)
{
  roleViews_.Enter(app_);
  const bool entered = twToolMeshMarkerEditor::Enter(sameGroup);
  app_->SetLongFlag(morph_anchor::kFlagDisplayMode, morph_anchor::kPerViewDisplay, true);
  app_->SetBooleanFlag(morph_anchor::kFlagMarkersShown, true, true);
  app_->SetBooleanFlag(morph_anchor::kFlagMeshesShown, true, true);
  app_->SetBooleanFlag(morph_anchor::kFlagHoleOutlines, false, true);
  app_->SetBooleanFlag(morph_anchor::kFlagFlat2, false, true);
  app_->SetBooleanFlag(morph_anchor::kFlagKindA, false, true);
  app_->SetBooleanFlag(morph_anchor::kFlagKindB, false, true);
  // Indices kept from an earlier use may name other objects by now. The tool therefore starts with
  // no current anchor, and PinAnchor does nothing until one is picked.
  anchor_ = Anchor();
  for (twShaderDataMarker* record : {firstMarker, secondMarker})
    if (record)
      record->flagA = false;
  ShowConstrainedMeshes(true);
  crosshairShape_.Forget();
  // The marker selection is emptied along with anchor_, so no marker looks current while the tool
  // has none.
  if (twMarkerMgr* markers = Markers())
    markers->ClearSelection();
  if (twSurfaceMgr* meshes = DataBaseMgr()->GetSurfaceMgr())
    meshes->ClearSelection();
  return entered;
}

void twToolMeshMorphAnchorEditor::Exit(bool sameGroup)
{
  twRoleViews::PostSingleView(app_);
  previewShape_.Forget();
  // The display mode, the view types and the constrained records are all put back before the
  // textures are invalidated and the views refitted, so the views are rebuilt from the final
  // state. The base's Exit runs last.
  app_->SetLongFlag(morph_anchor::kFlagDisplayMode, 0, true);
  roleViews_.RestoreViewTypes(app_);
  ShowConstrainedMeshes(false);
  InvalidateMeshTextures(morph_anchor::kAllLayers);
  Redraw(morph_anchor::kRefitAllViews);
  twToolMeshMarkerEditor::Exit(sameGroup);
}

void twToolMeshMorphAnchorEditor::Suspend()
{
  crosshairShape_.Forget();
  previewShape_.Forget();
}

// --- Picks --------------------------------------------------------------------------------------

void twToolMeshMorphAnchorEditor::ShowConstrainedMeshes(bool on)
{
  // The list type is spelled out so that pointers to different record classes convert to the
  // common base; a bare braced list could not deduce one type. Records that were not made are null
  // and are skipped.
  for (twShaderData* record : std::initializer_list<twShaderData*>{
           firstIndexConstrained, secondIndexConstrained, firstMeshVisibleConstrained, secondMeshVisibleConstrained})
    if (record)
      record->enabled = on;
}

bool twToolMeshMorphAnchorEditor::RunPick(float x, float y, int positionAttribute)
{
  // On a hit, anchorPick_.targetKind stays at the kind that was hit, and Stroke relies on it to
  // work on the right meshes. A run that fails and a run that finds no face both count as a miss.
  anchorPick_.x = x;
  anchorPick_.y = y;
  anchorPick_.positionAttribute = positionAttribute;
  twTaskMgr* tasks = app_->GetTaskMgr();
  // In the per-view display a view pictures the plain meshes or the
  // constrained ones, each kind in a pick layer of its own: the pick looks
  // at the tool's kind first, then at the constrained meshes.
  for (const int kind : {object_kind_, morph_anchor::kConstrainedMeshes}) {
    anchorPick_.targetKind = kind;
    if (tasks->RunTask(morph_anchor::kTaskTrianglePick, &anchorPick_) && anchorPick_.faceHit)
      return true;
  }
  // After a miss on both kinds the record goes back to the tool's own kind, so it does not stay on
  // the constrained meshes.
  anchorPick_.targetKind = object_kind_;
  return false;
}

bool twToolMeshMorphAnchorEditor::PickSourceVertex(float x, float y, int* mesh, int* vertex, twVec3f* shown)
{
  // The outputs are written only when a vertex is found; on false the caller's values are left as
  // they were.
  twSurfaceMgr* meshes = DataBaseMgr()->GetSurfaceMgr();
  if (!meshes)
    return false;
  // The source view shows the rest shape of a mesh that keeps one; a
  // source without it is shown, and picked, where it is.
  bool hit = RunPick(x, y, morph_anchor::kRestPositions);
  // The second pick counts only for a mesh without a rest shape. A mesh that has one is drawn
  // there in this view, so a hit on its current positions would be a hit on something the user
  // does not see.
  if (!hit && RunPick(x, y, morph_anchor::kPositions)) {
    twTriMesh* picked = meshes->GetMesh(anchorPick_.meshIndex);
    hit = picked && !picked->GetPointSetSlot(0)->HasAttribute(morph_anchor::kRestPositions);
  }
  twTriMesh* picked = hit ? meshes->GetMesh(anchorPick_.meshIndex) : nullptr;
  if (!picked)
    return false;
  // The status line gets the surface point that was hit, not the position of the vertex chosen
  // below.
  twMsg msg(twMsg::kStatus, morph_anchor::kMsgCoordinates);
  msg.SetFloat(0, static_cast<float>(anchorPick_.point.x));
  msg.SetFloat(1, static_cast<float>(anchorPick_.point.y));
  msg.SetFloat(2, static_cast<float>(anchorPick_.point.z));
  app_->SendMsg(&msg);
  const int* corners = picked->GetTriSet()->GetFaceVertices(anchorPick_.face);
  if (!corners)
    return false;
  // The three weights belong to the face's corners in order, and the largest marks the corner
  // nearest in weight to the hit. Weights of 0.2, 0.5 and 0.3 choose corner 1.
  const double w0 = anchorPick_.u, w1 = anchorPick_.v, w2 = anchorPick_.w;
  int corner = 2;
  if (w0 > w1 && w0 > w2)
    corner = 0;
  else if (w1 > w0 && w1 > w2)
    corner = 1;
  *mesh = anchorPick_.meshIndex;
  *vertex = corners[corner];
  if (shown) {
    twPointSet* vertices = picked->GetPointSetSlot(0);
    // The position returned must come from the same shape that is on view, or the cross would be
    // drawn away from the vertex.
    const twVec3f* rest = vertices->GetAttributeArrayVec3f(morph_anchor::kRestPositions);
    *shown = rest ? rest[*vertex] : *vertices->GetPoint(*vertex);
  }
  return true;
}

int twToolMeshMorphAnchorEditor::LinkedAnchor(int meshIndex, int vertex)
{
  twMarkerMgr* markers = Markers();
  twSurfaceMgr* meshes = DataBaseMgr()->GetSurfaceMgr();
  // The marker manager is part of this test, so a non-null mesh also proves that markers can be
  // used below.
  twTriMesh* mesh = markers && meshes ? meshes->GetMesh(meshIndex) : nullptr;
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  const int32_t* links = vertices ? morph_anchor::AnchorLinks(*vertices, false) : nullptr;
  if (!links || !morph_anchor::IsLiveVertex(*vertices, vertex))
    return -1;
  const int marker = links[vertex];
  // A link to a marker that is gone, or that now stands elsewhere (its
  // index may have been handed out again), anchors nothing.
  if (marker < 0 || !markers->HasObject(marker))
    return -1;
  // The link is checked from both ends. If vertex 12 names marker 5 but marker 5 now stands on
  // vertex 40, the answer is -1 and vertex 12 counts as free; the stale value stays until
  // PickOrMakeAnchor overwrites it.
  const ConstrainedPoint at = markers->GetMarkerPoint(marker);
  if (at.kind != ConstrainedPoint::kVertex || at.meshId != meshIndex || at.element != vertex)
    return -1;
  return marker;
}

// --- Anchors ------------------------------------------------------------------------------------

void twToolMeshMorphAnchorEditor::PickOrMakeAnchor(float x, float y)
{
  twMarkerMgr* markers = Markers();
  if (!markers)
    return;
  markers->ClearSelection();
  int meshIndex = -1, vertex = -1;
  if (!PickSourceVertex(x, y, &meshIndex, &vertex, nullptr))
    return;
  // A vertex that is already an anchor gives back its marker, so clicking it again selects that
  // marker instead of stacking a second one on it.
  int marker = LinkedAnchor(meshIndex, vertex);
  if (marker < 0) {
    twTriMesh* mesh = DataBaseMgr()->GetSurfaceMgr()->GetMesh(meshIndex);
    // The link array is secured before the marker is created. In the other order, a failure here
    // would leave a marker that no vertex names.
    int32_t* links = mesh ? morph_anchor::AnchorLinks(*mesh->GetPointSetSlot(0), true) : nullptr;
    if (!links)
      return;
    ConstrainedPoint at;
    at.kind = ConstrainedPoint::kVertex;
    at.meshId = meshIndex;
    at.element = vertex;
    marker = markers->CreateMarker(at, twTypeCode::kMarkers);
    if (marker < 0)
      return;
    // This completes the pair: the marker holds mesh and vertex, the vertex holds the marker.
    // LinkedAnchor accepts an anchor only when both agree.
    links[vertex] = marker;
  }
  anchor_ = {meshIndex, vertex, marker};
  markers->SelectObject(marker, true);
}

void twToolMeshMorphAnchorEditor::PickAnchorNear(float x, float y)
{
  twMarkerMgr* markers = Markers();
  // The caller must have checked that Markers() is not null, since the manager is used below
  // without a test.
  const int marker =
      twMarkerSearch::FindNear(app_, x, y, pickWindow_, nullptr, twMarkerSearch::Standing::OnVertex);
  // A miss leaves the anchor and the selection alone, so a click elsewhere on the target still
  // pins the anchor chosen earlier.
  if (marker < 0)
    return;
  // The point's element is taken as a vertex index, which holds because the search is limited to
  // markers standing on a vertex.
  const ConstrainedPoint at = markers->GetMarkerPoint(marker);
  anchor_ = {at.meshId, at.element, marker};
  markers->ClearSelection();
  markers->SelectObject(marker, true);
}

void twToolMeshMorphAnchorEditor::PinAnchor(float x, float y)
{
  twDataBaseMgr* database = DataBaseMgr();
  twSurfaceMgr* meshes = database->GetSurfaceMgr();
  // Without a current anchor the mesh stays null and nothing happens, so a drag may call this at
  // any time.
  twTriMesh* mesh = meshes && anchor_.marker >= 0 ? meshes->GetMesh(anchor_.mesh) : nullptr;
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  if (!vertices || !morph_anchor::IsLiveVertex(*vertices, anchor_.vertex))
    return;
  ConstrainedPoint target;
  if (!PickSurfacePoint(x, y, &target))
    return;
  // Only the morphing target takes pins when one is named; a point of the
  // anchor's own surface would pin the vertex to itself.
  const int designated = meshes->GetSecondaryMeshIndex();
  // With mesh 3 designated and the anchor on mesh 1, only a hit on mesh 3 passes. With none
  // designated (-1), a hit on mesh 2 passes too, but mesh 1 is still refused.
  if ((designated >= 0 && target.meshId != designated) || target.meshId == anchor_.mesh)
    return;
  // The position is resolved before anything is written, so a failure here leaves both the vertex
  // and its pin unchanged.
  float at[3] = {0.0f, 0.0f, 0.0f};
  if (!database->GetPickPosition(&target, at, 0, true))
    return;
  if (!vertices->HasAttribute(morph_anchor::kTentacleAttribute)) {
    theCreateTentaclCPEXFunc create;
    create.app = app_;
    create.manager = meshes;
    create.mesh = mesh;
    create.vertexSet = vertices;
    create.Apply(anchor_.mesh);
  }
  // The array is fetched after the possible creation, and a null result also covers a creation
  // that failed.
  auto* tentacles = static_cast<ConstrainedPointEx*>(vertices->GetAttributeData(morph_anchor::kTentacleAttribute));
  if (!tentacles)
    return;
  // There is one pin per vertex, so each step of a drag overwrites the last one. The pin keeps
  // both the surface point and its coordinates.
  ConstrainedPointEx& pin = tentacles[anchor_.vertex];
  pin.point = target;
  for (int k = 0; k < 3; ++k)
    pin.position[k] = at[k];
  const twVec3f position(at[0], at[1], at[2]);
  // The vertex itself is moved to the pinned position before the relaxing starts, so its
  // neighbours settle around the new place.
  vertices->SetPointV(anchor_.vertex, &position);

  std::set<int> ring{anchor_.vertex};
  mesh->GrowVertexSet(ring, morph_anchor::kRelaxRings);
  // RunMorph works on whatever is selected, so older selections are dropped first and this one is
  // dropped afterwards. Otherwise a later run would move these vertices again.
  vertices->ClearElementSelection();
  vertices->SelectElementSet(ring, false);
  // The mesh's own type code is passed rather than the tool's kind, because the anchor may sit on
  // a constrained mesh.
  RunMorph(static_cast<int>(mesh->GetTypeCode()));
  vertices->ClearElementSelection();
}

void twToolMeshMorphAnchorEditor::RunMorph(int kind)
{
  // The caller selects the vertices beforehand and clears them afterwards; this method only runs
  // the task. The record is obtained for this one run and released after it.
  twTaskMgr* tasks = app_->GetTaskMgr();
  auto* record = twNewTaskRecord<twTaskDataCMeshMorph>(tasks, morph_anchor::kTaskMorph);
  if (!record)
    return;
  // The walk over the selected vertices admits the meshes of the record's
  // kind: the kind of the mesh whose vertices were selected.
  record->targetKind = kind;
  record->opCode = morph_anchor::kScopeSelectedVertices;
  record->operation = morph_anchor::kSnapAndRelax;
  tasks->RunTask(morph_anchor::kTaskMorph, record);
  record->Release();
}

void twToolMeshMorphAnchorEditor::Unlink(int marker, int meshIndex, int vertex)
{
  twSurfaceMgr* meshes = DataBaseMgr()->GetSurfaceMgr();
  twTriMesh* mesh = meshes && meshIndex >= 0 ? meshes->GetMesh(meshIndex) : nullptr;
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  int32_t* links = vertices ? morph_anchor::AnchorLinks(*vertices, false) : nullptr;
  // The link is cleared only if it still names this marker. A vertex since linked to another
  // marker keeps that link, and a second call for the same vertex changes nothing.
  if (links && morph_anchor::IsLiveVertex(*vertices, vertex) && links[vertex] == marker)
    links[vertex] = -1;
}

void twToolMeshMorphAnchorEditor::DeleteAnchors()
{
  twMarkerMgr* markers = Markers();
  if (!markers)
    return;
  for (const int marker : SelectedMarkers()) {
    // The marker's place is read before DeleteObject, as it is needed to find the vertex to
    // unlink.
    const ConstrainedPoint at = markers->GetMarkerPoint(marker);
    if (at.kind == ConstrainedPoint::kVertex)
      Unlink(marker, at.meshId, at.element);
    // If marker 7 was anchored on vertex 12 and then moved to vertex 30, the call above looks at
    // vertex 30 and finds no link to 7. This branch clears the one on vertex 12.
    if (marker == anchor_.marker) {
      // The current anchor's vertex, also when its marker was moved off it.
      Unlink(marker, anchor_.mesh, anchor_.vertex);
      anchor_ = Anchor();
    }
    markers->DeleteObject(marker, false);
  }
}

// --- Brush --------------------------------------------------------------------------------------

void twToolMeshMorphAnchorEditor::Stroke(float x, float y, bool drag)
{
  // A stroke that misses the surface ends here, with nothing selected, relaxed or redrawn.
  if (!RunPick(x, y, morph_anchor::kPositions))
    return;
  // The brush works on the kind of mesh it hit, in that kind's pick layer.
  const int kind = anchorPick_.targetKind;
  twTaskMgr* tasks = app_->GetTaskMgr();
  if (selectionData) {
    selectionData->targetKind = kind;
    selectionData->x0 = x;
    selectionData->y0 = y;
    selectionData->centre = twVec3f(anchorPick_.point);
    selectionData->shape = morph_anchor::kSphereAtPick;
    selectionData->opCode = morph_anchor::kSelectVertices;
    tasks->RunTask(twTaskDataMeshSelection::kTaskId, selectionData);
  }
  // The selection made above must last through the relaxing and the normals pass, so it is cleared
  // only after both.
  RunMorph(kind);
  if (twSurfaceMgr* meshes = DataBaseMgr()->GetSurfaceMgr()) {
    theReComputeSelectPointNormalFunc normals;
    meshes->ApplyMeshFunc(&normals, twMeshWalk::kEveryMesh, kind, nullptr, 1);
  }
  if (selectionData) {
    selectionData->opCode = morph_anchor::kClearVertices;
    tasks->RunTask(twTaskDataMeshSelection::kTaskId, selectionData);
    // This record is shared with the base class, so its kind is set back to the tool's own after a
    // stroke on constrained meshes.
    selectionData->targetKind = object_kind_;
  }
  if (tw2DImageMgr* images = DataBaseMgr()->Get2DImageMgr())
    images->InvalidateViewTextures(drag ? morph_anchor::kAllLayers : morph_anchor::kBrushLayer);
  RedrawCurrentView();
}

// --- Overlays -----------------------------------------------------------------------------------

void twToolMeshMorphAnchorEditor::ShowCrosshair(float x, float y)
{
  crosshair_.newX = x;
  crosshair_.newY = y;
  crosshairShape_.Move(app_->GetDisplayMgr());
}

void twToolMeshMorphAnchorEditor::EraseCrosshair() { crosshairShape_.Erase(app_->GetDisplayMgr()); }

void twToolMeshMorphAnchorEditor::MovePreview(float x, float y)
{
  if (!RunPick(x, y, morph_anchor::kPositions)) {
    ErasePreview();
    return;
  }
  twSurfaceMgr* meshes = DataBaseMgr()->GetSurfaceMgr();
  twTriMesh* mesh = meshes ? meshes->GetMesh(anchorPick_.meshIndex) : nullptr;
  // The fit happens once: the flag is cleared after the first mesh is measured, and later wheel
  // changes are kept. A diagonal of 40 gives a radius of 2; an empty box or a diagonal of 1e-4 or
  // less gives 1.
  if (mesh && app_->GetBooleanFlag(morph_anchor::kFlagFitBrush)) {
    twBox3f box;
    mesh->GetBoundingBox(box, 0);
    const double diagonal = box.IsEmpty() ? 0.0 : (twVec3d(box.max) - twVec3d(box.min)).Length();
    const float radius = diagonal > morph_anchor::kSmallestBrushMesh ? static_cast<float>(0.05 * diagonal) : 1.0f;
    app_->SetFloatFlag(morph_anchor::kFlagBrushRadius, radius, true);
    app_->SetBooleanFlag(morph_anchor::kFlagFitBrush, false, true);
  }
  preview_.newCenter = anchorPick_.point;
  preview_.n = anchorPick_.normal;
  // The radius is read from the flag at each move, so a change made elsewhere shows at the next
  // mouse motion.
  preview_.radius = app_->GetFloatFlag(morph_anchor::kFlagBrushRadius);
  previewShape_.Move(app_->GetDisplayMgr());
}

void twToolMeshMorphAnchorEditor::ErasePreview() { previewShape_.Erase(app_->GetDisplayMgr()); }

// --- Events -------------------------------------------------------------------------------------

int twToolMeshMorphAnchorEditor::MouseMotion(twVec2f pos)
{
  switch (ActiveRole()) {
  case Role::Source: {
    int meshIndex = -1, vertex = -1;
    twVec3f shown;
    twCamera* camera = app_->GetDisplayMgr()->GetActiveCamera();
    if (!camera || !PickSourceVertex(pos.x, pos.y, &meshIndex, &vertex, &shown)) {
      EraseCrosshair();
      return 1;
    }
    // The cross is placed at the projected vertex rather than at the cursor, so it jumps from
    // vertex to vertex and shows which one a click would take.
    const twVec2d at = ProjectToScreen(camera->GetWindowTransform(), twVec3d(shown));
    ShowCrosshair(static_cast<float>(at.x), static_cast<float>(at.y));
    return 1;
  }
  case Role::Brush:
    MovePreview(pos.x, pos.y);
    return 1;
  case Role::Target:
    return 0;
  }
  return 0;
}

void twToolMeshMorphAnchorEditor::OnMouseWheel(int delta, twVec2f pos)
{
  if (ActiveRole() != Role::Brush) {
    twToolMeshMarkerEditor::OnMouseWheel(delta, pos);
    return;
  }
  twDisplayMgr* display = app_->GetDisplayMgr();
  // This has to be asked before the erase, which takes the disc off the screen.
  const bool shown = previewShape_.OnScreen(display);
  // An XOR figure disappears only when it is drawn again unchanged, so the disc goes while
  // preview_ still holds the old radius.
  ErasePreview();
  float radius = app_->GetFloatFlag(morph_anchor::kFlagBrushRadius);
  // From a radius of 2, a step with delta of zero or more gives 1 and a negative one gives 4. With
  // Shift the results are 1.9 and 2.1.
  if (IsModifierHeld(twModifierKey::Shift))
    radius *= delta >= 0 ? 0.95f : 1.05f;
  else
    radius *= delta >= 0 ? 0.5f : 2.0f;
  app_->SetFloatFlag(morph_anchor::kFlagBrushRadius, radius, true);
  // Drawn again where it was: a preview that was not on the screen stays
  // away rather than appear at a place the mouse has left.
  if (shown) {
    preview_.radius = radius;
    previewShape_.Draw(display);
  }
}

void twToolMeshMorphAnchorEditor::OnMouseLeave()
{
  switch (ActiveRole()) {
  case Role::Source: EraseCrosshair(); break;
  case Role::Brush: ErasePreview(); break;
  case Role::Target: break;
  }
}

int twToolMeshMorphAnchorEditor::OnCommand(int command, int action)
{
  // Marker stepping is offered the key first; only what it declines goes on to Delete and then to
  // the base.
  if (KeyStepMarker(command, action)) {
    ShowMarkers();
    RedrawCurrentView();
    return 1;
  }
  if (command == twToolCommand::Delete && action == twKeyAction::Down) {
    DeleteAnchors();
    RedrawCurrentView();
    return 1;
  }
  return twToolMeshMarkerEditor::OnCommand(command, action);
}

bool twToolMeshMorphAnchorEditor::OnTaskRequest(int taskId, twTaskData* data, bool wait)
{
  if (taskId != morph_anchor::kTaskMorph)
    return twToolMeshMarkerEditor::OnTaskRequest(taskId, data, wait);
  if (!data)
    return false;
  // The caller's record is changed: its kind becomes the tool's, whatever it held. The redraw
  // below is queued even when the run fails.
  data->targetKind = object_kind_;
  const bool ran = app_->GetTaskMgr()->RunTask(taskId, data);
  Redraw(twRedrawView::kAllQueued);
  return ran;
}

int twToolMeshMorphAnchorEditor::ButtonDownLeftPlain(twVec2f pos)
{
  ShowMarkers();
  switch (ActiveRole()) {
  case Role::Source:
    // The cross comes off before the picture is redrawn. Erasing it after a repaint would draw it
    // instead.
    EraseCrosshair();
    PickOrMakeAnchor(pos.x, pos.y);
    RedrawNowInToolMode();
    return 1;
  case Role::Target:
    if (Markers())
      PickAnchorNear(pos.x, pos.y);
    // The same click can pick and pin: whichever anchor is current after the search is sent to the
    // surface point under the cursor, if PinAnchor accepts that point.
    if (anchor_.marker >= 0)
      PinAnchor(pos.x, pos.y);
    RedrawCurrentView();
    return 1;
  case Role::Brush:
    Stroke(pos.x, pos.y, false);
    return 1;
  }
  return 1;
}

int twToolMeshMorphAnchorEditor::DragLeft(twVec2f pos)
{
  // With Shift or Ctrl held, the drag and the release belong to the base and leave anchors and
  // brush alone.
  if (IsModifierHeld(twModifierKey::Shift) || IsModifierHeld(twModifierKey::Ctrl))
    return twToolMeshMarkerEditor::DragLeft(pos);
  ShowMarkers();
  switch (ActiveRole()) {
  case Role::Target:
    PinAnchor(pos.x, pos.y);
    RedrawCurrentView();
    return 1;
  case Role::Brush:
    Stroke(pos.x, pos.y, true);
    return 1;
  case Role::Source:
    return 1;
  }
  return 1;
}

int twToolMeshMorphAnchorEditor::ButtonUpLeft(twVec2f pos)
{
  if (IsModifierHeld(twModifierKey::Shift) || IsModifierHeld(twModifierKey::Ctrl))
    return twToolMeshMarkerEditor::ButtonUpLeft(pos);
  ShowMarkers();
  previewShape_.Forget();
  const Role role = ActiveRole();
  twDisplayMgr* display = app_->GetDisplayMgr();
  if (role != Role::Brush)
    RequestRedrawInToolMode(display->GetActiveView());
  // A source click moves no vertex, so the images stay valid. Pins and strokes do move vertices,
  // so views 0 and 1 have to rebuild theirs.
  if (role != Role::Source) {
    tw2DImageMgr* images = DataBaseMgr()->Get2DImageMgr();
    for (const int view : {0, 1}) {
      if (images)
        images->InvalidateViewImage(view, morph_anchor::kAllLayers);
      display->RequestRedraw(view);
    }
  }
  return 1;
}

int twToolMeshMorphAnchorEditor::ButtonDownMiddle(twVec2f)
{
  if (twMarkerMgr* markers = Markers())
    markers->ClearSelection();
  // Only the choice is dropped. The marker, its link and its pin stay, and a click can make the
  // anchor current again.
  anchor_ = Anchor();
  const Role role = ActiveRole();
  if (role == Role::Brush)
    return 1;
  RedrawNowInToolMode();
  // The active view was redrawn above, so this asks for its counterpart: the target view after a
  // click in the source view, and the other way round.
  RequestRedrawInToolMode(app_->GetLongFlag(role == Role::Source ? morph_anchor::kFlagTargetView
                                                                 : morph_anchor::kFlagSourceView));
  return 1;
}
