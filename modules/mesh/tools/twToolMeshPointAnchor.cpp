/*
 * Shares the mouse between two views of one mesh: a click in the rest view turns a vertex into an
 * anchor marker, and a press and drag in the working view move the vertex an anchor stands on.
 * Each mouse row asks for the role of the active view and hands over to the hook of that role. The
 * hooks leave their result in the picked mesh, face and vertex inherited from the vertex dragger,
 * and the next step reads it there. The marker manager's selection carries the taken anchor from
 * press to drag. The anchor list holds marker indices only and is pruned before it is read.
 */
#include "twToolMeshPointAnchor.h"

#include "ConstrainedPoint.h"
#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twMarkerMgr.h"
#include "twMarkerSearch.h"
#include "twMat4.h"
#include "twPointSet.h"
#include "twShaderDataTriMeshIndex.h"
#include "twSurfaceMgr.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <algorithm>
#include <list>
#include <set>

// Named: the sources of the module share unity batches.
namespace point_anchor {

constexpr int kTaskScreenPick = 0x2001;

constexpr int kFlagRestView = 0x2008B;     // long: view id
constexpr int kFlagWorkingView = 0x2008C;  // long: view id
constexpr int kFlagDisplayMode = 0x20070;  // long
constexpr int kPerViewDisplay = 8;
constexpr int kFlagMarkersShown = 0x10143;
constexpr int kFlagMeshesShown = 0x10105;
constexpr int kFlagHoleOutlines = 0x1010D;
constexpr int kFlagKindA = 0x1012A;
constexpr int kFlagKindB = 0x1012B;

constexpr int kPositions = 27;
constexpr int kRestPositions = 28;
// The rest pick looks this many rings around the face hit: the face drawn
// under the cursor need not hold the vertex nearest to it on the screen.
constexpr int kRestPickRings = 5;

constexpr int kAllLayers = 8;
constexpr int kAnchorLayer = 2;
// Every view queued with its textures stale and its camera fitted.
constexpr int kRefitAllViews = -5;

}  // namespace point_anchor

// Sticky: the vertex found at the press stays the dragged one, where DragStep would otherwise pick
// again at every step.
twToolMeshPointAnchor::twToolMeshPointAnchor(int objectKind) : twToolMeshPointDragger(objectKind, true) {}

twMarkerMgr* twToolMeshPointAnchor::Markers() { return DataBaseMgr()->GetMarkerMgr(); }

// The view ids are read from the flags at every call, so a change of views takes effect with the
// next mouse event. Should both flags name the same view, it counts as the rest view.
twToolMeshPointAnchor::ViewRole twToolMeshPointAnchor::ActiveRole()
{
  const int view = app_->GetDisplayMgr()->GetActiveView();
  if (view == app_->GetLongFlag(point_anchor::kFlagRestView))
    return ViewRole::Rest;
  if (view == app_->GetLongFlag(point_anchor::kFlagWorkingView))
    return ViewRole::Working;
  return ViewRole::Other;
}

void twToolMeshPointAnchor::RedrawAnchors()
{
  SetRedrawMode(lists.uvList);
  Redraw(twRedrawView::kAllNow);
  SetRedrawMode(lists.mainList);
}

// --- Life cycle ---------------------------------------------------------------------------------

bool twToolMeshPointAnchor::Enter(bool sameGroup)
{
  roleViews_.Enter(app_);
  const bool answer = twToolMeshPointDragger::Enter(sameGroup);
  app_->SetLongFlag(point_anchor::kFlagDisplayMode, point_anchor::kPerViewDisplay, true);
  app_->SetBooleanFlag(point_anchor::kFlagMarkersShown, true, true);
  app_->SetBooleanFlag(point_anchor::kFlagMeshesShown, true, true);
  app_->SetBooleanFlag(point_anchor::kFlagHoleOutlines, false, true);
  app_->SetBooleanFlag(point_anchor::kFlagKindA, false, true);
  app_->SetBooleanFlag(point_anchor::kFlagKindB, false, true);
  InvalidateMeshTextures(point_anchor::kAllLayers);
  // Both views pick the constrained meshes' vertices, the rest view on
  // their rest shape.
  ShowConstrainedPickRecords();
  // Must follow ShowConstrainedPickRecords, which sets this record's pickFlag from the front-picks
  // flag; here it is on whatever that flag says, until AfterFlagChange copies the flag again.
  if (lists.layerIndexConstrained)
    lists.layerIndexConstrained->pickFlag = true;
  RefreshViews(false);
  return answer;
}

void twToolMeshPointAnchor::Exit(bool sameGroup)
{
  // The markers belong to the marker manager and would outlive the tool, so they are deleted while
  // the list still names them.
  DeleteAnchors();
  twRoleViews::PostSingleView(app_);
  overlayShape.Forget();
  app_->SetLongFlag(point_anchor::kFlagDisplayMode, 0, true);
  roleViews_.RestoreViewTypes(app_);
  InvalidateMeshTextures(point_anchor::kAllLayers);
  Redraw(point_anchor::kRefitAllViews);
  twToolMeshPointDragger::Exit(sameGroup);
}

int twToolMeshPointAnchor::ButtonDownMiddle(twVec2f /*pos*/)
{
  DeleteAnchors();
  RedrawAnchors();
  return 0;
}

// --- Anchors ------------------------------------------------------------------------------------

void twToolMeshPointAnchor::PruneAnchors()
{
  twMarkerMgr* markers = Markers();
  // Without a manager no index can be checked, so the whole list goes.
  if (!markers) {
    anchors_.clear();
    return;
  }
  // The order of the remaining anchors is kept, so the oldest stays at the front, where the
  // one-anchor tool takes it.
  std::erase_if(anchors_, [markers](int marker) { return !markers->HasObject(marker); });
}

std::vector<int> twToolMeshPointAnchor::GetAnchors()
{
  PruneAnchors();
  return anchors_;
}

void twToolMeshPointAnchor::DeleteAnchors()
{
  // Pruned first, so that only markers the manager still has are deleted.
  PruneAnchors();
  if (twMarkerMgr* markers = Markers())
    for (const int marker : anchors_)
      markers->DeleteObject(marker, false);
  anchors_.clear();
}

// Searches among the tool's own markers only: a foreign marker under the cursor is never taken for
// an anchor.
int twToolMeshPointAnchor::AnchorNear(float x, float y)
{
  PruneAnchors();
  return twMarkerSearch::FindNearAmong(app_, anchors_, x, y, pickRadius);
}

// The link between press and drag: the press selects the marker, the drag asks here which anchor
// to move. With several selected, the first in the selection's order wins.
int twToolMeshPointAnchor::SelectedAnchor()
{
  twMarkerMgr* markers = Markers();
  const std::list<int>* selected = markers ? markers->GetSelectionList() : nullptr;
  if (!selected)
    return -1;
  PruneAnchors();
  for (const int marker : *selected)
    if (std::find(anchors_.begin(), anchors_.end(), marker) != anchors_.end())
      return marker;
  return -1;
}

void twToolMeshPointAnchor::PlaceAnchor()
{
  twMarkerMgr* markers = Markers();
  // Works on the vertex PickRestVertex left behind. Each pointer is null if the one before it is,
  // so the single test of rest below covers the whole chain, including a mesh without rest
  // positions.
  twTriMesh* mesh = pickedVertex >= 0 ? PickedMesh() : nullptr;
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  const twVec3f* rest = vertices ? vertices->GetAttributeArrayVec3f(point_anchor::kRestPositions) : nullptr;
  if (!markers || !rest)
    return;
  ConstrainedPoint at;
  at.kind = ConstrainedPoint::kVertex;
  at.meshId = pickedMesh;
  at.element = pickedVertex;
  const int marker = markers->CreateMarker(at, twTypeCode::kMarkers);
  if (marker < 0)
    return;
  // The marker's point names the vertex; its position is set apart from that, to the rest shape
  // the user clicked on.
  markers->SetMarkerPosition(marker, rest[pickedVertex]);
  anchors_.push_back(marker);
}

bool twToolMeshPointAnchor::MoveAnchor(int marker, float x, float y, bool backup)
{
  twMarkerMgr* markers = Markers();
  ConstrainedPoint target;
  if (!markers || !PickSurfaceTarget(x, y, target))
    return false;
  // The anchor is looked up from its marker each time; one that no longer stands on a vertex
  // cannot be moved.
  const ConstrainedPoint at = markers->GetMarkerPoint(marker);
  if (at.kind != ConstrainedPoint::kVertex)
    return false;
  // PlaceConstrainedVertex and the relaxation after it work on the picked fields, so the anchor's
  // vertex is put there as if it had been picked.
  pickedMesh = at.meshId;
  pickedVertex = at.element;
  twTriMesh* mesh = PickedMesh();
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  if (!vertices || pickedVertex >= vertices->GetNumElements() || !vertices->IsElementUsed(pickedVertex))
    return false;
  // Before the move, so that the backup holds the positions at the press, from which relax mode 1
  // measures its shift. Drag steps pass false, or the shift would start from positions already
  // moved.
  if (backup)
    vertices->BackupAttribute(point_anchor::kPositions);
  return PlaceConstrainedVertex(target);
}

// --- Rest view ----------------------------------------------------------------------------------

bool twToolMeshPointAnchor::PickRestVertex(float x, float y)
{
  // Cleared first: each failure below then leaves -1 in all three.
  pickedMesh = pickedFace = pickedVertex = -1;
  pickData.x = x;
  pickData.y = y;
  pickData.targetKind = object_kind_;
  pickData.wantVertex = false;
  pickData.positionAttribute = point_anchor::kRestPositions;
  const bool hit = app_->GetTaskMgr()->RunTask(point_anchor::kTaskScreenPick, &pickData) && pickData.hit;
  // The pick record is shared with the dragger's own picks. It goes back to the current positions
  // on a miss too, or the working view would pick on the rest shape.
  pickData.positionAttribute = point_anchor::kPositions;
  twSurfaceMgr* surfaces = SurfaceMgr();
  twTriMesh* mesh = hit && surfaces ? surfaces->GetMesh(pickData.meshIndex) : nullptr;
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  const twVec3f* rest = vertices ? vertices->GetAttributeArrayVec3f(point_anchor::kRestPositions) : nullptr;
  const int* corners = rest ? mesh->GetTriSet()->GetFaceVertices(pickData.face) : nullptr;
  twCamera* camera = app_->GetDisplayMgr()->GetActiveCamera();
  if (!corners || !camera)
    return false;
  std::set<int> around(corners, corners + 3);
  mesh->GrowVertexSet(around, point_anchor::kRestPickRings);
  const twMat4d window = camera->GetWindowTransform();
  // Squared distances in the window. With the cursor at (100, 100), vertices at (103, 104) and
  // (106, 100) give 25 and 36, so the first wins. On a tie the lower index wins, because the set
  // is sorted and the test is strict.
  double best = 1e20;
  for (const int v : around) {
    if (v < 0 || v >= vertices->GetNumElements() || !vertices->IsElementUsed(v))
      continue;
    const twVec2d s = ProjectToScreen(window, twVec3d(rest[v]));
    const double d = (s.x - x) * (s.x - x) + (s.y - y) * (s.y - y);
    if (d < best) {
      best = d;
      pickedVertex = v;
    }
  }
  if (pickedVertex < 0)
    return false;
  // pickedFace is the face that was hit; it need not contain pickedVertex, which may lie some
  // rings away.
  pickedMesh = pickData.meshIndex;
  pickedFace = pickData.face;
  return true;
}

void twToolMeshPointAnchor::OnRestViewMotion(float x, float y)
{
  // Erased before the pick, so that a miss leaves no old cross behind.
  EraseOverlay();
  if (!PickRestVertex(x, y))
    return;
  // Needs no null tests: a successful pick has just gone through the same mesh, point set and rest
  // array.
  const twVec3d at(PickedMesh()->GetPointSetSlot(0)->GetAttributeArrayVec3f(point_anchor::kRestPositions)[pickedVertex]);
  SendCoordinates(at);
  twVec2d screen;
  if (!ProjectToView(at, screen))
    return;
  overlay.a = screen;
  DrawOverlay();
}

void twToolMeshPointAnchor::OnRestViewButtonDown(float x, float y)
{
  // The test for a near anchor comes first, so a click on an existing marker puts no second one
  // there.
  if (AnchorNear(x, y) < 0 && PickRestVertex(x, y))
    PlaceAnchor();
  // Redrawn even when nothing was placed, since the press has already cleared the selection.
  RedrawAnchors();
}

// --- Working view -------------------------------------------------------------------------------

void twToolMeshPointAnchor::OnWorkingViewMotion(float x, float y) { twToolMeshPointDragger::OnMoveInMode(x, y); }

void twToolMeshPointAnchor::OnWorkingViewButtonDown(float x, float y)
{
  const int marker = AnchorNear(x, y);
  if (marker >= 0) {
    // The manager exists here: without one the list is emptied and AnchorNear finds nothing.
    Markers()->SelectObject(marker, true);
    MoveAnchor(marker, x, y, true);
  } else {
    twToolMeshPointDragger::OnLeftDownInMode(x, y);
  }
  RedrawAnchors();
}

void twToolMeshPointAnchor::OnWorkingViewDrag(float x, float y)
{
  const int marker = SelectedAnchor();
  if (marker < 0) {
    twToolMeshPointDragger::OnLeftDragInMode(x, y);
    return;
  }
  app_->SetLongFlag(kFlagCursor, kCursorPlainPointer, true);
  // Only a successful move may be relaxed: it guarantees that the picked fields name a live vertex
  // of an existing mesh.
  if (MoveAnchor(marker, x, y, false))
    RelaxConstrainedRegion(*PickedMesh(), pickedVertex);
  if (app_->GetBooleanFlag(kFlagConstrainedDepth)) {
    SetRedrawMode(lists.mainList);
    Redraw(twRedrawView::kAllQueued);
  } else {
    RedrawUVListHere();
  }
}

void twToolMeshPointAnchor::OnWorkingViewButtonUp(float /*x*/, float /*y*/)
{
  // Anchor moves and plain vertex drags fill the same fields, so one release serves both.
  if (pickedMesh < 0 || pickedVertex < 0)
    return;
  twTriMesh* mesh = PickedMesh();
  if (twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr) {
    vertices->DeleteAttributeBackup(point_anchor::kPositions);
    ApplyLockRequest(vertices, pickedVertex);
  }
  if (tw2DImageMgr* images = DataBaseMgr()->Get2DImageMgr())
    images->InvalidateActiveViewImage(point_anchor::kAnchorLayer);
  FollowConstrainedDepth();
  RefreshViews(true);
}

// --- Mouse rows ---------------------------------------------------------------------------------

void twToolMeshPointAnchor::OnMoveInMode(float x, float y)
{
  switch (ActiveRole()) {
    case ViewRole::Rest:
      OnRestViewMotion(x, y);
      break;
    case ViewRole::Working:
      OnWorkingViewMotion(x, y);
      break;
    case ViewRole::Other:
      break;
  }
}

void twToolMeshPointAnchor::OnLeftDownInMode(float x, float y)
{
  // Cleared before the hooks run, because the working view's press may select an anchor again. If
  // it selects none, the drag falls to the vertex dragger.
  if (twMarkerMgr* markers = Markers())
    markers->ClearSelection();
  switch (ActiveRole()) {
    case ViewRole::Rest:
      OnRestViewButtonDown(x, y);
      break;
    case ViewRole::Working:
      OnWorkingViewButtonDown(x, y);
      break;
    case ViewRole::Other:
      break;
  }
}

void twToolMeshPointAnchor::OnLeftDragInMode(float x, float y)
{
  switch (ActiveRole()) {
    case ViewRole::Rest:
      OnRestViewDrag(x, y);
      break;
    case ViewRole::Working:
      OnWorkingViewDrag(x, y);
      break;
    case ViewRole::Other:
      break;
  }
}

void twToolMeshPointAnchor::OnLeftUpInMode(float x, float y)
{
  switch (ActiveRole()) {
    case ViewRole::Rest:
      OnRestViewButtonUp(x, y);
      break;
    case ViewRole::Working:
      OnWorkingViewButtonUp(x, y);
      break;
    case ViewRole::Other:
      break;
  }
}
