// twToolMeshTouchProber: probes as markers, the probe list in the marker
// manager, builds through the extrusion task.
//
// A probe is placed only where it has a place: a target whose position or
// normal the surface cannot give makes no marker and moves none, so a
// build never meets a marker without a position.  Every build runs on a
// private copy of its record that carries the tool's kind and the probe
// list as they are when the build runs; the requester gets the run's
// results and its answer back.

#include "twToolMeshTouchProber.h"

#include "TheCollectPatchBoundaryCurveFunc.h"
#include "twApp.h"
#include "twBasicObject.h"
#include "twCamera.h"
#include "twCompSurfaceMgr.h"
#include "twCurveMgr.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twMarkerMgr.h"
#include "twNewTaskRecord.h"
#include "twPointSet.h"
#include "twShaderDataClearColor.h"
#include "twShaderDataCurveDefault.h"
#include "twShaderDataCurveIndex.h"
#include "twShaderDataTriMeshIndex.h"
#include "twSurfaceMgr.h"
#include "twTaskDataExtrudeMesh.h"
#include "twTaskDataMeshHoleSelection.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTypeCodes.h"
#include "twVirtualKeys.h"

#include <initializer_list>

// Named: the sources of the module share unity batches.
namespace touch_prober {

using twTypeCode::kConstrainedMeshes;
using twTypeCode::kMarkers;
using twTypeCode::kMeshes;

constexpr int kTaskExtrude = twTaskDataExtrudeMesh::kTaskId;

constexpr int kModeProbe = 9;
constexpr int kFigureMarkedCircle = 18;
constexpr int kSelectionClear = 21;

constexpr int kFlagCursorKind = 0x22002;  // long
constexpr int kCursorPlain = 27;
constexpr int kCursorOver = 28;
constexpr int kFlagMarkersShown = 0x10143;
constexpr int kFlagConstrainedDepth = 0x1012D;
constexpr int kFlagHoleOutlines = 0x1010D;
// Display switches of probing: the meshes, their hole outlines and the
// markers on, the two composite kinds off.
constexpr int kFlagsOnAtEntry[] = {0x10105, kFlagHoleOutlines, 0x10123, kFlagMarkersShown};
constexpr int kFlagsOffAtEntry[] = {0x1012A, 0x1012B};

// Operations of the extrusion task.
constexpr int kOpStrip = 0;
constexpr int kOpFan = 2;
constexpr int kOpClosedFan = 3;

// Hole query: pick the hole under the cursor, by the pick box.

constexpr int kLayerMeshes = 1;
constexpr int kLayerConstrained = 2;

}  // namespace touch_prober

twToolMeshTouchProber::twToolMeshTouchProber(int objectKind, int argument)
    : twToolMeshSelectionBase(objectKind), argument_(argument)
{
  mode = touch_prober::kModeProbe;
  overlay.kind = touch_prober::kFigureMarkedCircle;
  clearOp = touch_prober::kSelectionClear;
}

// --- Helpers ------------------------------------------------------------------------------------

twMarkerMgr* twToolMeshTouchProber::Markers() { return DataBaseMgr()->GetMarkerMgr(); }

// Returns a copy, empty when there is no marker manager, so a caller keeps the old list while the
// manager's own changes.
std::vector<int> twToolMeshTouchProber::Probes()
{
  twMarkerMgr* markers = Markers();
  return markers ? markers->GetProbeList() : std::vector<int>();
}

// Hidden markers cannot be hit: with the marker flag off the answer is -1, and a touch goes on to
// look for a surface target.
int twToolMeshTouchProber::MarkerUnderCursor(float x, float y, twVec3f* position)
{
  if (!app_->GetBooleanFlag(touch_prober::kFlagMarkersShown))
    return -1;
  return FindMarkerNear(x, y, pickRadius, position);
}

// Reads the answer that PickHoleAt leaves in holeSelectionData. The four outputs are written only
// on success, so callers preset them to -1.
bool twToolMeshTouchProber::FacingHoleVertexAt(float x, float y, int* mesh, int* hole, int* loopIndex, int* vertex)
{
  // The probers pick within their own tolerance, for the box and the
  // distance alike.
  if (!PickHoleAt(x, y, pickRadius, pickRadius) || holeSelectionData->resultVertexIndex < 0)
    return false;
  const twTaskDataMeshHoleSelection& r = *holeSelectionData;
  twCamera* camera = app_->GetDisplayMgr()->GetActiveCamera();
  twSurfaceMgr* surfaces = SurfaceMgr();
  twTriMesh* found = surfaces ? surfaces->GetMesh(r.resultMesh) : nullptr;
  twPointSet* vertices = found ? found->GetPointSetSlot(0) : nullptr;
  if (!camera || !vertices || !vertices->IsElementUsed(r.resultVertex))
    return false;
  // A vertex on the far side of the surface is seen through it: the
  // operator means the surface in front.
  const twVec3f n = vertices->GetNormal(r.resultVertex, 0);
  // A normal that faces the camera runs against the view direction: normal (0,0,1) with view
  // (0,0,-1) gives -1 and passes, while an edge-on vertex gives 0 and is refused. The negated test
  // refuses a NaN as well.
  if (!(twVec3d(n).Dot(camera->GetViewDirection()) < 0.0))
    return false;
  *mesh = r.resultMesh;
  *hole = r.resultHole;
  *loopIndex = r.resultVertexIndex;
  *vertex = r.resultVertex;
  return true;
}

// Tries targets in a fixed order: a hole vertex, then a curve if Shift or Ctrl is held, then the
// mesh face under the cursor. With a key held but no curve hit, the face is still tried. `out`
// stays untouched on failure.
bool twToolMeshTouchProber::TargetAt(float x, float y, bool withHoles, Target* out)
{
  int mesh = -1, hole = -1, loopIndex = -1, vertex = -1;
  Target target;
  if (withHoles && FacingHoleVertexAt(x, y, &mesh, &hole, &loopIndex, &vertex)) {
    target.point.kind = ConstrainedPoint::kVertex;
    target.point.meshId = mesh;
    target.point.element = vertex;
  } else if ((IsModifierHeld(twModifierKey::Shift) || IsModifierHeld(twModifierKey::Ctrl)) &&
             CurvePointAt(x, y, target.point) != CurveHit::None) {
    // CurvePointAt has already filled target.point; this mark tells Touch and MoveProbe to set the
    // marker's lock.
    target.onCurve = true;
  } else {
    if (!PickAt(x, y) || !pickData.faceHit)
      return false;
    target.point.kind = ConstrainedPoint::kFace;
    target.point.meshId = pickData.meshIndex;
    target.point.element = pickData.face;
    target.point.face = {static_cast<float>(pickData.u), static_cast<float>(pickData.v)};
  }
  if (!HasPlace(target.point))
    return false;
  *out = target;
  return true;
}

// Only asks whether both queries succeed; the position and normal themselves are dropped. TargetAt
// puts every kind of target through it before handing one out.
bool twToolMeshTouchProber::HasPlace(const ConstrainedPoint& point)
{
  float position[3], normal[3];
  twDataBaseMgr* database = DataBaseMgr();
  return database->GetPickPosition(&point, position, 0, true) &&
         database->GetSurfacePointNormal(&point, normal, false);
}

// The marker joins the probe list only if its creation gave an id; a negative answer tells the
// caller that nothing was added.
int twToolMeshTouchProber::AppendProbeAt(const ConstrainedPoint& point)
{
  twMarkerMgr* markers = Markers();
  const int marker = markers ? markers->CreateMarker(point, touch_prober::kMarkers) : -1;
  if (marker >= 0)
    markers->AppendProbe(marker);
  return marker;
}

void twToolMeshTouchProber::SetMarkerLocked(int marker, bool locked)
{
  twMarkerMgr* markers = Markers();
  if (twBasicObject* object = markers ? markers->GetObject(marker) : nullptr)
    object->SetLocked(locked, false);
}

// Does not call ClearProbeList itself: Exit and the Esc key do so right afterwards, the middle
// button once its build is over.
void twToolMeshTouchProber::EndProbing()
{
  if (twMarkerMgr* markers = Markers()) {
    markers->ClearSelection();
    markers->EndProbing();
  }
}

// Names the texture layer that a build makes stale: 1 for meshes, 2 for constrained meshes, and
// all layers for any other kind.
int twToolMeshTouchProber::BuiltLayer() const
{
  if (object_kind_ == touch_prober::kMeshes)
    return touch_prober::kLayerMeshes;
  if (object_kind_ == touch_prober::kConstrainedMeshes)
    return touch_prober::kLayerConstrained;
  return kAllTextureLayers;
}

// Callers run this just before RedrawLayerList, so that the redraw clears depth as the flag now
// says. Each of the three records may be null.
void twToolMeshTouchProber::FollowConstrainedDepthFlag()
{
  const bool on = app_->GetBooleanFlag(touch_prober::kFlagConstrainedDepth);
  for (twShaderDataClearColor* r : {lists.clearDepth, lists.layerClearDepth, lists.uvClearDepth2})
    if (r)
      r->enabled = on;
}

// The redraw mode stays set until changed, so it is put back to the main list; otherwise later
// redraws would go on using the layer list.
void twToolMeshTouchProber::RedrawLayerList(int viewId)
{
  if (lists.layerList == twMeshToolRenderLists::kNoList)
    return;
  SetRedrawMode(lists.layerList);
  Redraw(viewId);
  SetRedrawMode(lists.mainList);
}

// Switches lists and back as RedrawLayerList does, but for the active view only. Touch, MoveProbe
// and the Esc key end with it to show their marker changes.
void twToolMeshTouchProber::RedrawOverlayView()
{
  if (lists.overlayList == twMeshToolRenderLists::kNoList)
    return;
  twDisplayMgr* display = app_->GetDisplayMgr();
  SetRedrawMode(lists.overlayList);
  display->Redraw(display->GetActiveView());
  SetRedrawMode(lists.mainList);
}

// A probe touches the scan: the curves bounding the composite surfaces lie
// over it and would take the touches meant for the surface beneath.
void twToolMeshTouchProber::HideBoundaryCurves()
{
  twDataBaseMgr* database = DataBaseMgr();
  twCompSurfaceMgr* surfaces = database->GetCompSurfaceMgr();
  twCurveMgr* curves = database->GetCurveMgr();
  if (!surfaces || !curves)
    return;
  for (const int id : TheCollectPatchBoundaryCurveFunc::Collect(*surfaces))
    if (twBasicObject* curve = curves->GetObject(id))
      curve->SetVisible(false, true);
}

// No list of the curves hidden on entry is kept, so this walks all curves of the manager and shows
// each one.
void twToolMeshTouchProber::ShowCurves()
{
  twCurveMgr* curves = DataBaseMgr()->GetCurveMgr();
  if (!curves)
    return;
  int index = -1;
  for (bool more = curves->GetFirstObjectIndex(&index); more; more = curves->GetNextObjectIndex(&index))
    if (twBasicObject* curve = curves->GetObject(index))
      curve->SetVisible(true, true);
}

// --- Tool operations ----------------------------------------------------------------------------

bool twToolMeshTouchProber::Enter(bool sameGroup)
{
  const bool entered = twToolMeshSelectionBase::Enter(sameGroup);
  twMarkerMgr* markers = Markers();
  if (markers)
    markers->SetMode(1);
  InvalidateMeshTextures(kAllTextureLayers);
  for (const int flag : touch_prober::kFlagsOnAtEntry)
    app_->SetBooleanFlag(flag, true, true);
  for (const int flag : touch_prober::kFlagsOffAtEntry)
    app_->SetBooleanFlag(flag, false, true);
  HideBoundaryCurves();
  // The layer list picks constrained vertices and curves for the touches;
  // the overlay list draws the curves over the kept scene.
  for (twShaderData* r : std::initializer_list<twShaderData*>{lists.layerIndexConstrained, lists.layerClearWhite,
                                                              lists.layerCurveIndex, lists.overlayCurveDefault})
    if (r)
      r->enabled = true;
  // No marker is current until a touch picks or makes one, so a drag before that moves nothing.
  currentMarker_ = -1;
  if (markers)
    markers->ClearProbeList();
  FollowConstrainedDepthFlag();
  RedrawLayerList(twRedrawView::kAllQueued);
  return entered;
}

void twToolMeshTouchProber::Exit(bool sameGroup)
{
  EndProbing();
  if (twMarkerMgr* markers = Markers())
    markers->ClearProbeList();
  currentMarker_ = -1;
  ShowCurves();
  app_->SetBooleanFlag(touch_prober::kFlagHoleOutlines, false, true);
  twToolMeshSelectionBase::Exit(sameGroup);
}

void twToolMeshTouchProber::Resume()
{
  FollowConstrainedDepthFlag();
  RedrawLayerList(twRedrawView::kAllNow);
}

// Only the press of Esc is handled here: it drops the probe list and the current marker without
// building. Its release and all other modifier keys go to the base tool.
void twToolMeshTouchProber::OnModifierKey(int modifier, int action)
{
  if (modifier != twModifierKey::Esc || action != twKeyAction::Down) {
    twToolMeshSelectionBase::OnModifierKey(modifier, action);
    return;
  }
  EraseOverlay();
  InvalidateMeshTextures(BuiltLayer());
  EndProbing();
  if (twMarkerMgr* markers = Markers())
    markers->ClearProbeList();
  currentMarker_ = -1;
  RedrawOverlayView();
}

int twToolMeshTouchProber::OnCommand(int command, int action)
{
  if (KeyStepMarker(command, action)) {
    // The stepped marker has to be visible, and MarkerUnderCursor finds markers only while this
    // flag is on.
    app_->SetBooleanFlag(touch_prober::kFlagMarkersShown, true, true);
    RedrawOverlayList(false);
    return 1;
  }
  if (command == twToolCommand::Delete && action == twKeyAction::Down) {
    RemoveLastProbe();
    return 1;
  }
  return twToolMeshSelectionBase::OnCommand(command, action);
}

void twToolMeshTouchProber::RemoveLastProbe()
{
  twMarkerMgr* markers = Markers();
  // Taken before the manager drops its last entry: with probes 4, 7, 9 the manager is left with 4,
  // 7, while probes.back() still names 9, the marker to delete.
  const std::vector<int> probes = Probes();
  if (!markers || probes.empty())
    return;
  markers->RemoveLastProbe();
  markers->DeleteObject(probes.back(), false);
  // The deleted marker may have been the current one; -1 keeps a following drag from addressing
  // it.
  currentMarker_ = -1;
  SetRedrawMode(lists.mainList);
  Redraw(twRedrawView::kAllNow);
}

// Letters arrive lower-case unless Shift is held, so the upper-case ones
// stay the key bindings' like every other key.
void twToolMeshTouchProber::OnKey(int key, int action)
{
  int op = -1;
  switch (key) {
  case 'z': op = touch_prober::kOpStrip; break;
  case 'x': op = touch_prober::kOpFan; break;
  case 'c': op = touch_prober::kOpClosedFan; break;
  default: twToolMeshSelectionBase::OnKey(key, action); return;
  }
  // Builds on the press only; other actions of these three keys end here and do not reach the base
  // tool.
  if (action == twKeyAction::Down)
    Build(op, false, true);
}

// `made` chooses where the request record comes from: a local one, or one from the task manager,
// which may be missing and must be released. Both go through OnTaskRequest, which runs on its own
// copy, so the record may go as soon as that call returns.
bool twToolMeshTouchProber::Build(int op, bool made, bool wait)
{
  if (!made) {
    twTaskDataExtrudeMesh record;
    record.opCode = op;
    record.targetKind = object_kind_;
    record.markers = Probes();
    return OnTaskRequest(touch_prober::kTaskExtrude, &record, wait);
  }
  auto* record = twNewTaskRecord<twTaskDataExtrudeMesh>(app_->GetTaskMgr(), touch_prober::kTaskExtrude);
  if (!record)
    return false;
  record->opCode = op;
  record->targetKind = object_kind_;
  record->markers = Probes();
  const bool built = OnTaskRequest(touch_prober::kTaskExtrude, record, wait);
  record->Release();
  return built;
}

// Handles extrusions itself and leaves other tasks to the base tool. A missing record, or a copy
// that is not an extrusion record, gives false before probing is ended or any texture is
// invalidated.
bool twToolMeshTouchProber::OnTaskRequest(int taskId, twTaskData* data, bool wait)
{
  if (taskId != touch_prober::kTaskExtrude)
    return twToolMeshSelectionBase::OnTaskRequest(taskId, data, wait);
  if (!data)
    return false;
  twTaskData* copy = NewTaskCopy(taskId, data);
  auto* extrude = dynamic_cast<twTaskDataExtrudeMesh*>(copy);
  if (!extrude) {
    if (copy)
      copy->Release();
    return false;
  }
  // Overwrites the kind and markers that the requester set, Build's included, so a request from
  // elsewhere also builds from this tool's current probes.
  extrude->targetKind = object_kind_;
  extrude->markers = Probes();
  twTaskMgr* tasks = app_->GetTaskMgr();
  const bool built = tasks->RunTask(taskId, copy);
  // Done whether or not the run succeeded, and before Release, after which the copy must not be
  // read.
  tasks->CopyTaskData(taskId, copy, data);
  copy->Release();
  EndProbing();
  InvalidateMeshTextures(BuiltLayer());
  // Here `wait` decides only about the redraw: the build keys pass true and get it here, while the
  // middle button passes false and redraws by itself.
  if (wait) {
    FollowConstrainedDepthFlag();
    RedrawLayerList(twRedrawView::kAllQueued);
  }
  return built;
}

// --- Mouse --------------------------------------------------------------------------------------

void twToolMeshTouchProber::OnMoveInMode(float x, float y)
{
  if (mode == touch_prober::kModeProbe)
    Hover(x, y);
  else
    twToolMeshSelectionBase::OnMoveInMode(x, y);
}

void twToolMeshTouchProber::OnLeftDownInMode(float x, float y)
{
  if (mode == touch_prober::kModeProbe)
    Touch(x, y);
  else
    twToolMeshSelectionBase::OnLeftDownInMode(x, y);
}

void twToolMeshTouchProber::OnLeftDragInMode(float x, float y)
{
  if (mode == touch_prober::kModeProbe)
    MoveProbe(x, y);
  else
    twToolMeshSelectionBase::OnLeftDragInMode(x, y);
}

// Looks for a marker, a hole vertex and a curve in the same order as Touch, so the pointer
// announces what a press would take. Resetting the pointer and erasing the overlay first means a
// miss leaves nothing over from the last move.
void twToolMeshTouchProber::Hover(float x, float y)
{
  app_->SetLongFlag(touch_prober::kFlagCursorKind, touch_prober::kCursorPlain, true);
  EraseOverlay();
  twVec3f at;
  const int marker = MarkerUnderCursor(x, y, &at);
  twVec2d screen;
  if (marker >= 0) {
    app_->SetLongFlag(touch_prober::kFlagCursorKind, touch_prober::kCursorOver, true);
    // If the marker cannot be projected, only the figure is left out; the pointer has already
    // changed.
    if (ProjectToView(twVec3d(at), screen)) {
      overlay.a = screen;
      DrawOverlay();
    }
    return;
  }
  int mesh = -1, hole = -1, loopIndex = -1, vertex = -1;
  if (FacingHoleVertexAt(x, y, &mesh, &hole, &loopIndex, &vertex)) {
    app_->SetLongFlag(touch_prober::kFlagCursorKind, touch_prober::kCursorOver, true);
    overlay.a = twVec2d(holeSelectionData->resultScreenX, holeSelectionData->resultScreenY);
    DrawOverlay();
    return;
  }
  // Curves count only with Shift or Ctrl held, as in TargetAt. Without them the move just reports
  // the coordinates of the picked point.
  if (!IsModifierHeld(twModifierKey::Shift) && !IsModifierHeld(twModifierKey::Ctrl)) {
    if (PickAt(x, y))
      SendCoordinates(pickData.point);
    return;
  }
  ConstrainedPoint onCurve;
  float p[3];
  const CurveHit hit = CurvePointAt(x, y, onCurve);
  if (hit != CurveHit::None && DataBaseMgr()->GetPickPosition(&onCurve, p, 0, true) &&
      ProjectToView(twVec3d(p[0], p[1], p[2]), screen)) {
    // A curve shows the pointer over a target; a point of a
    // curve-on-surface object keeps the plain pointer.
    if (hit == CurveHit::Curve)
      app_->SetLongFlag(touch_prober::kFlagCursorKind, touch_prober::kCursorOver, true);
    overlay.a = screen;
    DrawOverlay();
  }
}

// A press on an existing marker makes it current for dragging and adds no probe. Elsewhere a new
// marker is made if there is a target, and it becomes current only when its creation succeeds.
void twToolMeshTouchProber::Touch(float x, float y)
{
  EraseOverlay();
  const int found = MarkerUnderCursor(x, y, nullptr);
  Target target;
  if (found >= 0) {
    currentMarker_ = found;
  } else if (Markers() && TargetAt(x, y, true, &target)) {
    const int marker = AppendProbeAt(target.point);
    if (marker >= 0) {
      // On a curve, Ctrl locks the new marker and Shift alone leaves it unlocked. Markers on faces
      // and hole vertices keep the lock state they were created with.
      if (target.onCurve)
        SetMarkerLocked(marker, IsModifierHeld(twModifierKey::Ctrl));
      currentMarker_ = marker;
    }
  }
  RedrawOverlayView();
}

// Moves the marker that Touch made current. Where the cursor has no valid target, the marker stays
// at its last place and the drag goes on.
void twToolMeshTouchProber::MoveProbe(float x, float y)
{
  twMarkerMgr* markers = Markers();
  if (currentMarker_ < 0 || !markers)
    return;
  Target target;
  if (TargetAt(x, y, true, &target)) {
    markers->SetMarkerPoint(currentMarker_, target.point);
    // The lock is set again at each step on a curve, so pressing or letting go of Ctrl during the
    // drag changes it.
    if (target.onCurve)
      SetMarkerLocked(currentMarker_, IsModifierHeld(twModifierKey::Ctrl));
  }
  RedrawOverlayView();
}

// Builds a strip and then starts a fresh probe list. The list may be cleared only after Build,
// because OnTaskRequest reads it when the build runs.
int twToolMeshTouchProber::ButtonDownMiddle(twVec2f)
{
  Build(touch_prober::kOpStrip, true, false);
  FollowConstrainedDepthFlag();
  twDisplayMgr* display = app_->GetDisplayMgr();
  // A single view is redrawn by its own id; with several views all of them are queued.
  RedrawLayerList(display->GetNumViews() == 1 ? display->GetActiveView() : twRedrawView::kAllQueued);
  currentMarker_ = -1;
  if (twMarkerMgr* markers = Markers())
    markers->ClearProbeList();
  return 0;
}
