// twToolMeshSelectionBase: mode routing, the ten ready-made gestures, the
// cached task records and the task-request filter of the mesh tools.
//
// Every input entry point looks up `mode` and calls the matching row; a
// row is a switch over the ten modes, so a subclass that overrides a row
// for its own mode falls back to the base for the others.  Gestures talk to
// the kernel only through task records: the embedded pick record for what
// lies under the cursor, the cached selection record for what a gesture
// selects.  Feedback is drawn with XOR straight into the shown picture, so
// a moving mouse never redraws the scene.

#include "twToolMeshSelectionBase.h"

#include "ConstrainedPoint.h"
#include "twApp.h"
#include "twBasicObject.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twMarkerMgr.h"
#include "twMarkerSearch.h"
#include "twMat4.h"
#include "twMeshToolCodes.h"
#include "twMsg.h"
#include "twNewTaskRecord.h"
#include "twPointSet.h"
#include "twShaderDataBasicGrid.h"
#include "twShaderDataClearColor.h"
#include "twShaderDataTriMeshIndex.h"
#include "twShaderDataTriMeshMotion.h"
#include "twShaderDataTriMeshVisible.h"
#include "twSurfaceMgr.h"
#include "twCurveMgr.h"
#include "twTaskDataCurveInfo.h"
#include "twTaskDataDecimateMesh.h"
#include "twTaskDataDeleteMesh.h"
#include "twTaskDataEdgeInfo.h"
#include "twTaskDataMeshHoleBridge.h"
#include "twTaskDataMeshHoleFill.h"
#include "twTaskDataMeshHoleSelection.h"
#include "twTaskDataMeshQuadEditor.h"
#include "twTaskDataMeshSelection.h"
#include "twTaskDataPaintMeshAttribute.h"
#include "twTaskDataPlaneMeshIntersection.h"
#include "twTaskDataPlaneSectionCurve.h"
#include "twTaskDataReverseOrientation.h"
#include "twTaskDataSculptMesh.h"
#include "twTaskDataSmoothMesh.h"
#include "twTaskDataSubdivideMesh.h"
#include "twTaskDataSyncMesh.h"
#include "twTaskDataTagEditor.h"
#include "twTaskDataTriangleInfo.h"
#include "twTaskMgr.h"
#include "twToolMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"
#include "twVirtualKeys.h"
#include "twWidget.h"
#include "twWidgetData.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <list>
#include <set>
#include <utility>
#include <vector>

namespace {

// Object kinds.
using twMeshToolCode::kCompositeA;
using twMeshToolCode::kCompositeB;
using twTypeCode::kConstrainedMeshes;
using twTypeCode::kMeshes;
// The manager behind the composite surfaces' element selection.
using twTypeCode::kCompositeSurfaces;

// Tasks.
constexpr int kTaskUnitConversion = 4;
constexpr int kTaskTagEditor = 0xC;
constexpr int kTaskTriangleInfo2 = 0x2001;
constexpr int kTaskSelection = 0x2002;
constexpr int kTaskPlaneIntersection = 0x2007;
constexpr int kTaskSmooth = 0x200C;
constexpr int kTaskSculpt = 0x200D;
constexpr int kTaskSmoothAttribute = 0x2010;
constexpr int kTaskPaint = 0x2011;
constexpr int kTaskDecimate = 0x2012;
constexpr int kTaskSubdivide = 0x2013;
constexpr int kTaskCopy = 0x2014;
constexpr int kTaskExtend = 0x2015;
constexpr int kTaskMerge = 0x201D;
constexpr int kTaskSyncMesh = 0x2026;
constexpr int kTaskMorph = 0x202C;
constexpr int kTaskPerVertex = 0x2032;
constexpr int kTaskPvl = 0x2033;
constexpr int kTaskEdgeInfo = 0x4000;
constexpr int kTaskPlaneSection = 0x5001;

// Flags.
constexpr int kFlagCursorKind = 0x22002;      // long
constexpr int kFlagBrushButton = 0x22000;     // long
constexpr int kFlagBrushCtrl = 0x17000;       // bool
constexpr int kFlagSphereRadius = 0x44002;    // float
constexpr int kFlagCircleRadius = 0x44003;    // float
constexpr int kFlagRenderStyle = 0x20081;     // long
constexpr int kFlagColourMode = 0x20071;      // long
constexpr int kFlagFitSphere = 0x10D00;       // bool
constexpr int kFlagMarkersShown = 0x10143;    // bool

using twTypeCode::kMarkers;

using twMeshToolCode::kCursorPlain;
constexpr int kCursorOver = 28;

// Operations and values of the records.
constexpr int kDeleteEmptyMeshes = 4;
constexpr int kUnitConversionHere = 1;
// The operations that change the unit flag: 0 sets it, 3 rewrites the
// whole scene in the new unit and sets it.
constexpr int kSetSceneUnit = 0;
constexpr int kConvertScene = 3;
using twMeshToolCode::kClearFaceSelection;
constexpr int kDecimateFinish = 2;
constexpr int kHolePick = 6;
constexpr int kHolePickByRectangle = 2;
constexpr float kHolePickTolerance = 6.0f;
using twMeshToolCode::kShapeRectangle;
constexpr int kShapeCircle = 1;
constexpr int kShapeLasso = 2;
constexpr int kShapeSphere = 3;

// Overlay pass words and figures.
using twMeshToolCode::kShow;
constexpr int kFigureMarkedCircle = 18;

constexpr int kRedrawAllAndObjects = -5;

constexpr float kDefaultCircleRadius = 20.0f;
constexpr float kMinSphereRadius = 0.0001f;

constexpr uint16_t kMsgCoordinates = 15;
constexpr uint16_t kMsgSelectedFaces = 32;

bool IsComposite(int kind) { return kind == kCompositeA || kind == kCompositeB; }
bool IsObjectOperation(int op) { return op >= 1 && op <= 3; }
bool IsUpCommand(int c) { return c == twToolCommand::Up || c == twToolCommand::NumpadAdd; }
bool IsDownCommand(int c) { return c == twToolCommand::Down || c == twToolCommand::NumpadSubtract; }

}  // namespace

bool twToolMeshSelectionBase::polygonHasMovingPoint = false;

twToolMeshSelectionBase::twToolMeshSelectionBase(int objectKind) : twToolCommonControlBase(objectKind)
{
  pickData.targetKind = objectKind;
  overlay2.enabled = false;
}

// The cached records go with heldRecords_.  Modules stay loaded until the
// process ends, so the record's own code is still there to free it.
twToolMeshSelectionBase::~twToolMeshSelectionBase() = default;

// --- Life cycle ---------------------------------------------------------------------------------

namespace {

// The record of a task, typed and carrying the tool's object kind; the slot
// stays null when no module registers the task or its record is not of the
// class the tool reads.  The tool's reference goes into `held`, which alone
// releases it.
template <class T>
void CreateCached(twTaskMgr* tasks, T*& slot, int taskId, int kind, std::vector<twHeldTaskData>& held)
{
  if (slot)
    return;
  twHeldTaskData record;
  slot = twHoldTaskRecord<T>(tasks, taskId, record);
  if (!slot)
    return;
  slot->targetKind = kind;
  held.push_back(std::move(record));
}

}  // namespace

bool twToolMeshSelectionBase::Enter(bool sameGroup)
{
  const bool answer = twToolCommonControlBase::Enter(sameGroup);
  twTaskMgr* tasks = app_->GetTaskMgr();
  const int k = object_kind_;
  CreateCached(tasks, selectionData, kTaskSelection, k, heldRecords_);
  CreateCached(tasks, edgeInfoData, kTaskEdgeInfo, k, heldRecords_);
  CreateCached(tasks, holeSelectionData, twTaskDataMeshHoleSelection::kTaskId, k, heldRecords_);
  CreateCached(tasks, holeFillData, twTaskDataMeshHoleFill::kTaskId, k, heldRecords_);
  CreateCached(tasks, holeBridgeData, twTaskDataMeshHoleBridge::kTaskId, k, heldRecords_);
  CreateCached(tasks, selectionData2, kTaskSelection, k, heldRecords_);
  CreateCached(tasks, deleteData, twTaskDataDeleteMesh::kTaskId, k, heldRecords_);
  CreateCached(tasks, smoothData, kTaskSmooth, k, heldRecords_);
  CreateCached(tasks, sculptData, kTaskSculpt, k, heldRecords_);
  CreateCached(tasks, decimateData, kTaskDecimate, k, heldRecords_);
  CreateCached(tasks, subdivideData, kTaskSubdivide, k, heldRecords_);
  CreateCached(tasks, planeSectionData, kTaskPlaneSection, k, heldRecords_);
  CreateCached(tasks, perVertexData, kTaskPerVertex, k, heldRecords_);
  CreateCached(tasks, pvlData, kTaskPvl, k, heldRecords_);
  CreateCached(tasks, tagData, kTaskTagEditor, k, heldRecords_);
  CreateCached(tasks, smoothAttributeData, kTaskSmoothAttribute, k, heldRecords_);
  CreateCached(tasks, paintData, kTaskPaint, k, heldRecords_);
  CreateCached(tasks, planeIntersectionData, kTaskPlaneIntersection, k, heldRecords_);
  CreateCached(tasks, curveInfoData, twTaskDataCurveInfo::kTaskId, k, heldRecords_);

  BuildMainList();
  BuildSelectionList();
  BuildPickList();
  BuildBackgroundList();
  BuildLayerList();
  BuildOverlayList();
  BuildUVList();
  AfterBuildLists();
  ConfigureRecordsForKind();
  // Announced unchanged, so that the host refreshes what it shows for the
  // lists just switched to.  The application drops a set that changes
  // nothing, so the tool posts the notice a change would post.
  twMsg notice = twMsg::Ints(1, 3, kFlagColourMode, app_->GetLongFlag(kFlagColourMode));
  app_->SendMsg(&notice);
  AfterEnter();
  return answer;
}

// The lists follow the kind in twMeshToolRenderLists; the records the
// gestures fill here follow it too, so that a pick or a selection works on
// the objects the lists show.
void twToolMeshSelectionBase::ConfigureRecordsForKind()
{
  for (int layer : lists.ConfigureForKind(app_, object_kind_))
    InvalidateMeshTextures(layer);
  const int k = object_kind_;
  if (k != kMeshes && k != kConstrainedMeshes && !IsComposite(k))
    return;
  if (selectionData)
    selectionData->targetKind = k;
  if (edgeInfoData)
    edgeInfoData->targetKind = k;
  if (IsComposite(k))
    pickData.targetKind = k;
}

void twToolMeshSelectionBase::Exit(bool sameGroup)
{
  // Edits may leave meshes without faces; they are dropped once, when the
  // tool is left, not after every stroke.
  if (deleteData) {
    deleteData->opCode = kDeleteEmptyMeshes;
    app_->GetTaskMgr()->RunTask(twTaskDataDeleteMesh::kTaskId, deleteData);
  }
  twToolCommonControlBase::Exit(sameGroup);
}

void twToolMeshSelectionBase::Suspend() { overlayShape.Forget(); }

void twToolMeshSelectionBase::Resume()
{
  RestoreMainList();
  AfterResume();
}

void twToolMeshSelectionBase::Activate(int)
{
  overlayShape.Forget();
  RestoreMainList();
}

// --- Event routing ------------------------------------------------------------------------------

int twToolMeshSelectionBase::OnMouseMotion(twVec2f pos)
{
  OnMoveInMode(pos.x, pos.y);
  return 0;
}

void twToolMeshSelectionBase::OnMouseWheel(int delta, twVec2f pos) { OnWheelInMode(delta, pos.x, pos.y); }

void twToolMeshSelectionBase::OnMouseLeave() { OnLeaveInMode(); }

void twToolMeshSelectionBase::OnViewChanged() { OnViewChangedInMode(); }

void twToolMeshSelectionBase::PreMouseButton(twVec2f pos) { OnButtonInMode(pos.x, pos.y); }

void twToolMeshSelectionBase::PreMouseDrag(twVec2f pos) { OnDragInMode(pos.x, pos.y); }

int twToolMeshSelectionBase::ButtonDownLeft(twVec2f pos)
{
  OnLeftDownInMode(pos.x, pos.y);
  return 0;
}

int twToolMeshSelectionBase::ButtonDownMiddle(twVec2f pos)
{
  resetCount = 0;
  polygon.clear();
  ClearSelection();
  ReportSelection(pos.x, pos.y);
  RedrawSelection(true);
  return 0;
}

int twToolMeshSelectionBase::ButtonDownRight(twVec2f pos)
{
  OnRightDownInMode(pos.x, pos.y);
  return 0;
}

int twToolMeshSelectionBase::ButtonUpLeft(twVec2f pos)
{
  OnLeftUpInMode(pos.x, pos.y);
  return 0;
}

int twToolMeshSelectionBase::ButtonUpRight(twVec2f pos)
{
  OnRightUpInMode(pos.x, pos.y);
  return 0;
}

int twToolMeshSelectionBase::DragLeft(twVec2f pos)
{
  OnLeftDragInMode(pos.x, pos.y);
  return 0;
}

int twToolMeshSelectionBase::DragRight(twVec2f pos)
{
  OnRightDragInMode(pos.x, pos.y);
  return 0;
}

int twToolMeshSelectionBase::OnCommand(int command, int action)
{
  const bool up = IsUpCommand(command);
  if (!up && !IsDownCommand(command))
    return twToolCommonControlBase::OnCommand(command, action);
  switch (mode) {
    case 0: case 1: case 4: case 5: case 6: case 7: case 8:
      if (up)
        OnArrowUpInMode(command, action);
      else
        OnArrowDownInMode(command, action);
      return 1;
    case 2:
    case 3:
      if (up)
        GrowSphereRadius(action);
      else
        ShrinkSphereRadius(action);
      return 1;
    case 9:
      KeyStepMarker(up ? twToolCommand::Up : twToolCommand::Down, action);
      return 1;
    default:
      return 0;
  }
}

void twToolMeshSelectionBase::OnArrowUpInMode(int command, int action)
{
  switch (mode) {
    case 6: GrowSphereRadius(action); break;
    case 8: KeyStepMarker(twToolCommand::Up, action); break;
    default: (void)command; break;
  }
}

void twToolMeshSelectionBase::OnArrowDownInMode(int command, int action)
{
  switch (mode) {
    case 6: ShrinkSphereRadius(action); break;
    case 8: KeyStepMarker(twToolCommand::Down, action); break;
    default: (void)command; break;
  }
}

bool twToolMeshSelectionBase::AfterFlagChange(int kind, int flagId)
{
  for (int layer : lists.AfterFlagChange(app_, object_kind_, kind, flagId))
    InvalidateMeshTextures(layer);
  return true;
}

// --- The twelve rows ----------------------------------------------------------------------------

void twToolMeshSelectionBase::OnMoveInMode(float x, float y)
{
  switch (mode) {
    case 0: case 1: ReportCoordinates(x, y); break;
    case 2: CircleMove(x, y); break;
    case 3: SphereMove(x, y); break;
    case 4: ReportHit(x, y); break;
    case 5: PolygonMove(x, y); break;
    case 6: VertexMove(x, y); break;
    case 7: EdgeMove(x, y); break;
    case 8: HoleMove(x, y); break;
    case 9: MarkerMove(x, y); break;
    default: break;
  }
}

void twToolMeshSelectionBase::OnButtonInMode(float, float)
{
  switch (mode) {
    case 1: case 4: case 5: PrepareBand(); break;
    case 3:
      EraseOverlay();
      sphereDragging = false;
      break;
    case 2: case 6: case 7: case 8: case 9: EraseOverlay(); break;
    default: break;
  }
}

void twToolMeshSelectionBase::OnLeftDownInMode(float x, float y)
{
  switch (mode) {
    case 0: ToggleFace(x, y); break;
    case 1: BoxStart(x, y); break;
    case 2: CircleStroke(x, y, false); break;
    case 3: SphereDown(x, y); break;
    case 4: case 5: polygon.push_back({x, y}); break;
    case 6: PickVertex(x, y); break;
    case 7: EdgeSelect(x, y); break;
    case 8: NearestVertexDown(x, y); break;
    default: break;
  }
}

void twToolMeshSelectionBase::OnRightDownInMode(float x, float y)
{
  switch (mode) {
    case 3: SphereRadiusDragStart(x, y); break;
    case 5:
      SelectPolygon(x, y);
      polygonHasMovingPoint = false;
      break;
    default: break;
  }
}

void twToolMeshSelectionBase::OnLeftUpInMode(float x, float y)
{
  switch (mode) {
    case 1: BoxRelease(x, y); break;
    case 2: BrushRelease(x, y); break;
    case 3: SphereUp(x, y); break;
    case 4: SelectPolygon(x, y); break;
    default: break;
  }
}

void twToolMeshSelectionBase::OnRightUpInMode(float, float) {}

void twToolMeshSelectionBase::OnDragInMode(float, float)
{
  if (mode >= 2 && mode <= 9)
    EraseOverlay();
}

void twToolMeshSelectionBase::OnLeftDragInMode(float x, float y)
{
  switch (mode) {
    case 0: ToggleFace(x, y); break;
    case 1: BoxDrag(x, y); break;
    case 2: CircleStroke(x, y, true); break;
    case 3: SphereStroke(x, y, true); break;
    case 4: LassoDrag(x, y); break;
    default: break;
  }
}

void twToolMeshSelectionBase::OnRightDragInMode(float x, float y)
{
  if (mode == 3)
    SphereRadiusDrag(x, y);
}

void twToolMeshSelectionBase::OnWheelInMode(int delta, float x, float y)
{
  switch (mode) {
    case 2: CircleWheel(delta); break;
    case 3: case 6:
      EraseOverlay();
      WheelScaleFlag(static_cast<float>(delta), {x, y});
      overlay.radius = app_->GetFloatFlag(kFlagSphereRadius);
      DrawOverlay();
      break;
    case 8: case 9:
      WheelStepMarker(static_cast<float>(delta), {x, y});
      app_->SetBooleanFlag(kFlagMarkersShown, true, true);
      RedrawOverlayList(false);
      break;
    default: break;
  }
}

// Leaving the view or a new picture ends whatever the mode shows: the same
// as the press of a button would.
void twToolMeshSelectionBase::OnLeaveInMode()
{
  if (mode == 7)
    EraseOverlay();
  else if (mode >= 0 && mode <= 9)
    OnButtonInMode(0.0f, 0.0f);
}

void twToolMeshSelectionBase::OnViewChangedInMode()
{
  if (mode == 7)
    EraseOverlay();
  else if (mode >= 0 && mode <= 9)
    OnButtonInMode(0.0f, 0.0f);
}

// --- Picks and modifiers ------------------------------------------------------------------------

twSurfaceMgr* twToolMeshSelectionBase::SurfaceMgr() { return DataBaseMgr()->GetSurfaceMgr(); }

twTriMesh* twToolMeshSelectionBase::PickAt(float x, float y)
{
  pickData.x = x;
  pickData.y = y;
  if (!app_->GetTaskMgr()->RunTask(twTaskDataTriangleInfo::kTaskId, &pickData)) {
    // What a failed run left in the record is not this pick's.
    pickData.hit = false;
    pickData.faceHit = false;
    pickData.vertexFound = false;
    return nullptr;
  }
  if (!pickData.hit)
    return nullptr;
  twSurfaceMgr* surfaces = SurfaceMgr();
  return surfaces ? surfaces->GetMesh(pickData.meshIndex) : nullptr;
}

int twToolMeshSelectionBase::AreaOperation()
{
  if (IsModifierHeld(twModifierKey::Shift))
    return selectOp2;
  if (IsModifierHeld(twModifierKey::Ctrl))
    return selectOp1;
  return selectOp3;
}

// A pen whose second button is bound to erasing (long flag 0x22000 = 2)
// counts as Ctrl while that binding is on.
bool twToolMeshSelectionBase::CtrlOrBrushCtrl()
{
  return IsModifierHeld(twModifierKey::Ctrl) ||
         (app_->GetBooleanFlag(kFlagBrushCtrl) && app_->GetLongFlag(kFlagBrushButton) == 2);
}

int twToolMeshSelectionBase::BrushOperation(int* brushMode)
{
  if (CtrlOrBrushCtrl()) {
    *brushMode = brushMode1;
    return selectOp1;
  }
  *brushMode = brushMode2;
  return selectOp2;
}

void twToolMeshSelectionBase::SendCoordinates(const twVec3d& p)
{
  twMsg msg(twMsg::kStatus, kMsgCoordinates);
  msg.SetFloat(0, static_cast<float>(p.x));
  msg.SetFloat(1, static_cast<float>(p.y));
  msg.SetFloat(2, static_cast<float>(p.z));
  app_->SendMsg(&msg);
}

void twToolMeshSelectionBase::SendSelectedFaces(int count)
{
  const twMsg msg = twMsg::Ints(twMsg::kStatus, kMsgSelectedFaces, count);
  app_->SendMsg(&msg);
}

bool twToolMeshSelectionBase::ProjectToView(const twVec3d& p, twVec2d& out)
{
  twCamera* camera = app_->GetDisplayMgr()->GetActiveCamera();
  if (!camera)
    return false;
  out = ProjectToScreen(camera->GetWindowTransform(), p);
  return true;
}

// The status coordinates of the point under the cursor.  A tool that keeps
// the positions a stroke started from (backup mode 9) adds how far the
// surface moved there since, signed by the side of the surface it moved to.
void twToolMeshSelectionBase::ReportCoordinates(float x, float y)
{
  twTriMesh* mesh = PickAt(x, y);
  if (pickData.hit)
    ReportPicked(mesh);
}

void twToolMeshSelectionBase::ReportPicked(twTriMesh* mesh)
{
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  const twVec3f* saved = vertices ? vertices->GetAttributeBackupArrayVec3f(27) : nullptr;
  const twVec3f* current = vertices ? vertices->GetAttributeArrayVec3f(27) : nullptr;
  if (backup_mode_ != 9 || !saved || !current) {
    SendCoordinates(pickData.point);
    return;
  }
  if (pickData.face < 0)
    return;
  twTriSet* faces = mesh->GetTriSet();
  const int* corner = faces ? faces->GetFaceVertices(pickData.face) : nullptr;
  if (!corner)
    return;
  const auto at = [&](const twVec3f* p) {
    return twVec3d(p[corner[0]]) * pickData.u + twVec3d(p[corner[1]]) * pickData.v +
           twVec3d(p[corner[2]]) * pickData.w;
  };
  const twVec3d moved = at(current) - at(saved);
  const twVec3d a(current[corner[0]]), b(current[corner[1]]), c(current[corner[2]]);
  const twVec3d cross = (b - a).Cross(c - a);
  const double length = cross.Length();
  const twVec3d normal = length > 0.0 ? cross / length : twVec3d{0.0, 0.0, 1.0};
  double d = moved.Length();
  if (moved.Dot(normal) < 0.0)
    d = -d;
  twMsg msg(twMsg::kStatus, kMsgCoordinates);
  msg.SetFloat(0, static_cast<float>(pickData.point.x));
  msg.SetFloat(1, static_cast<float>(pickData.point.y));
  msg.SetFloat(2, static_cast<float>(pickData.point.z));
  msg.SetFloat(3, static_cast<float>(d));
  app_->SendMsg(&msg);
}

void twToolMeshSelectionBase::ReportHit(float x, float y)
{
  PickAt(x, y);
  if (pickData.hit)
    SendCoordinates(pickData.point);
}

// --- Mode 0: single-face toggle -----------------------------------------------------------------

void twToolMeshSelectionBase::ToggleFace(float x, float y)
{
  twTriMesh* mesh = PickAt(x, y);
  twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
  if (faces && pickData.face >= 0) {
    if (IsModifierHeld(twModifierKey::Ctrl))
      faces->DeselectElement(pickData.face);
    else
      faces->SelectElement(pickData.face, true);
    app_->SetLongFlag(kFlagCursorKind, kCursorOver, true);
    RedrawSelection(app_->GetDisplayMgr()->GetNumVisibleViews() != 1);
  }
  app_->SetLongFlag(kFlagCursorKind, kCursorPlain, true);
}

// --- Mode 1: screen box -------------------------------------------------------------------------

// The band and the polygon start every press anew: shown at their next
// draw, thin.
void twToolMeshSelectionBase::PrepareBand()
{
  overlay.state = kShow;
  overlay.lineWidth = 1.0;
  if (overlay2.enabled) {
    overlay2.state = kShow;
    overlay2.lineWidth = 1.0;
  }
}

// Drawn once more where it was shown last, the band leaves the screen.
void twToolMeshSelectionBase::EraseBand()
{
  twDisplayMgr* display = app_->GetDisplayMgr();
  overlayShape.Erase(display, overlayArg);
  if (overlay2.enabled)
    overlay2Shape.Erase(display, overlay2Arg);
}

void twToolMeshSelectionBase::BoxStart(float x, float y)
{
  // A band whose release never came (the pointer left the view) would stay.
  EraseBand();
  const twVec2d p(x, y);
  overlay.a = overlay.b = overlay.c = p;
  if (overlay2.enabled)
    overlay2.a = overlay2.b = overlay2.c = p;
  if (selectionData) {
    selectionData->x0 = x;
    selectionData->y0 = y;
  }
}

void twToolMeshSelectionBase::BoxDrag(float x, float y)
{
  const twVec2d p(x, y);
  if (p == overlay.c)
    return;
  overlay.c = p;
  if (overlay2.enabled)
    overlay2.c = p;
  DrawBand();
}

// The band moves from the previous corner to the current one while it is
// on the screen; a band a frame has taken off the screen (or one not drawn
// yet) is shown anew, or the move would draw the old band back.
void twToolMeshSelectionBase::DrawBand()
{
  twDisplayMgr* display = app_->GetDisplayMgr();
  overlayShape.Move(display, overlayArg);
  if (overlay2.enabled)
    overlay2Shape.Move(display, overlay2Arg);
}

void twToolMeshSelectionBase::BoxRelease(float x, float y)
{
  // The band ends where it was last drawn.
  overlay.c = overlay.b;
  if (overlay2.enabled)
    overlay2.c = overlay2.b;
  EraseBand();
  if (!selectionData)
    return;
  selectionData->x1 = x;
  selectionData->y1 = y;
  selectionData->shape = kShapeRectangle;
  selectionData->opCode = AreaOperation();
  RequestBoxSelection(x, y);
}

// Object selections report only when the set of selected objects changed:
// a box over the background with Ctrl changes nothing and says nothing.
void twToolMeshSelectionBase::RequestBoxSelection(float x, float y)
{
  const int kind = selectionData->targetKind;
  if (!IsObjectOperation(selectionData->opCode)) {
    OnTaskRequest(kTaskSelection, selectionData, false);
    RedrawSelection(true);
    return;
  }
  if (IsComposite(kind)) {
    OnTaskRequest(kTaskSelection, selectionData, false);
  } else {
    const std::set<int> before = SelectedObjects(kind);
    OnTaskRequest(kTaskSelection, selectionData, false);
    const std::set<int> after = SelectedObjects(kind);
    if (before == after)
      return;
  }
  ReportSelection(x, y);
  ReportCounts();
  RedrawSelection(true);
}

// The manager that holds the objects of a kind, as the selection task finds
// it: the mesh manager holds the constrained meshes too, and the composite
// surfaces of both kinds live in the composite surface manager.  No
// manager is registered under those kinds themselves.
twObjectMgr* twToolMeshSelectionBase::ObjectMgrOf(int kind)
{
  twDataBaseMgr* database = DataBaseMgr();
  if (kind == kMeshes || kind == kConstrainedMeshes)
    return database->GetSurfaceMgr();
  if (IsComposite(kind))
    return database->GetObjectMgr(kCompositeSurfaces);
  return database->GetObjectMgr(kind);
}

std::set<int> twToolMeshSelectionBase::SelectedObjects(int kind)
{
  twObjectMgr* objects = ObjectMgrOf(kind);
  const std::list<int>* list = objects ? objects->GetSelectionList() : nullptr;
  return list ? std::set<int>(list->begin(), list->end()) : std::set<int>{};
}

// --- Mode 2: circle brush -----------------------------------------------------------------------

float twToolMeshSelectionBase::CircleRadius()
{
  const float r = app_->GetFloatFlag(kFlagCircleRadius);
  return r == 0.0f ? kDefaultCircleRadius : r;
}

void twToolMeshSelectionBase::CircleMove(float x, float y)
{
  if (app_->GetFloatFlag(kFlagCircleRadius) == 0.0f)
    app_->SetFloatFlag(kFlagCircleRadius, kDefaultCircleRadius, true);
  EraseOverlay();
  overlay.a = twVec2d(x, y);
  overlay.radius = overlay2.radius = app_->GetFloatFlag(kFlagCircleRadius);
  DrawOverlay();
}

void twToolMeshSelectionBase::CircleWheel(int delta)
{
  EraseOverlay();
  const bool coarse = IsModifierHeld(twModifierKey::Shift);
  const bool grow = delta < 0;
  const double factor = coarse ? (grow ? 2.0 : 0.5) : (grow ? 1.05 : 0.95);
  const float r = static_cast<float>(CircleRadius() * factor);
  app_->SetFloatFlag(kFlagCircleRadius, r, true);
  overlay.radius = overlay2.radius = r;
  DrawOverlay();
}

// One dab of a brush at the pick under the cursor.
bool twToolMeshSelectionBase::BrushDab(float x, float y, int shape)
{
  if (!selectionData || !PickAt(x, y))
    return false;
  int brushMode = 0;
  selectionData->opCode = BrushOperation(&brushMode);
  selectionData->brushMode = brushMode;
  selectionData->x0 = x;
  selectionData->y0 = y;
  selectionData->centre = twVec3f(pickData.point);
  selectionData->useWeightScale = useWeightScale;
  selectionData->shape = shape;
  app_->GetTaskMgr()->RunTask(kTaskSelection, selectionData);
  return true;
}

void twToolMeshSelectionBase::CircleStroke(float x, float y, bool drag)
{
  if (!BrushDab(x, y, kShapeCircle))
    return;
  if (drag)
    OnDragStrokeApplied(x, y);
  else
    OnStrokeApplied(x, y);
  RedrawSelection(false);
}

void twToolMeshSelectionBase::BrushRelease(float x, float y)
{
  if (twSurfaceMgr* surfaces = SurfaceMgr())
    SendSelectedFaces(surfaces->CountSelectedFaces());
  OnStrokeFinished(x, y);
  if (app_->GetDisplayMgr()->GetNumVisibleViews() >= 2)
    RedrawSelection(true);
}

// --- Mode 3: sphere brush -----------------------------------------------------------------------

void twToolMeshSelectionBase::ShowSphere(const twVec3d& centre, const twVec3d& normal)
{
  overlay.newCenter = centre;
  overlay.n = normal;
  overlay.radius = app_->GetFloatFlag(kFlagSphereRadius);
  DrawOverlay();
}

void twToolMeshSelectionBase::SphereMove(float x, float y)
{
  EraseOverlay();
  app_->SetLongFlag(kFlagCursorKind, 0, true);
  // The curve pick of this move stays idle: no tool of the module switches
  // pickCurve or pickCurvePoints on.
  const int style = app_->GetLongFlag(kFlagRenderStyle);
  pickData.wantUV = style == 5 || style == 6;
  twTriMesh* mesh = PickAt(x, y);
  if (!pickData.hit)
    return;
  if (style == 0) {
    ReportPicked(mesh);
    if (app_->GetBooleanFlag(kFlagFitSphere) && mesh) {
      twBox3f box;
      mesh->GetBoundingBox(box, 0);
      const double diagonal = box.IsEmpty() ? 0.0 : (twVec3d(box.max) - twVec3d(box.min)).Length();
      app_->SetFloatFlag(kFlagSphereRadius, diagonal > 0.0001 ? static_cast<float>(diagonal * 0.05) : 1.0f, true);
      app_->SetBooleanFlag(kFlagFitSphere, false, true);
    }
  } else if (style != 5 && style != 6) {
    return;
  }
  ShowSphere(pickData.point, pickData.normal);
}

void twToolMeshSelectionBase::SphereDown(float x, float y)
{
  EraseOverlay();
  SphereStroke(x, y, false);
}

void twToolMeshSelectionBase::SphereStroke(float x, float y, bool drag)
{
  if (!BrushDab(x, y, kShapeSphere))
    return;
  if (drag)
    OnDragStrokeApplied(x, y);
  else
    OnStrokeApplied(x, y);
  RedrawSelection(false);
  ShowSphere(pickData.point, pickData.normal);
}

void twToolMeshSelectionBase::SphereUp(float x, float y)
{
  EraseOverlay();
  BrushRelease(x, y);
  if (PickAt(x, y))
    ShowSphere(pickData.point, pickData.normal);
}

void twToolMeshSelectionBase::SphereRadiusDragStart(float x, float y)
{
  if (!IsModifierHeld(twModifierKey::Shift)) {
    sphereDragging = true;
    sphereMouse = {x, y};
    DrawOverlay();
    return;
  }
  if (!PickAt(x, y))
    return;
  sphereDragging = true;
  sphereMouse = {x, y};
  sphereCentre = sphereLastPoint = twVec3f(pickData.point);
  sphereNormal = twVec3f(pickData.normal);
  overlay.newCenter = twVec3d(sphereCentre);
  overlay.n = twVec3d(sphereNormal);
  DrawOverlay();
}

// Screen drag: the radius scales with the share of half the view's width
// moved.  Surface drag (Shift): it grows or shrinks by the distance the
// point under the cursor moved along the surface.
void twToolMeshSelectionBase::SphereRadiusDrag(float x, float y)
{
  if (!sphereDragging)
    return;
  float r = app_->GetFloatFlag(kFlagSphereRadius);
  if (!IsModifierHeld(twModifierKey::Shift)) {
    const double w = app_->GetDisplayMgr()->GetActiveViewWidth() * 0.5;
    if (w > 0.0) {
      if (x > sphereMouse.x)
        r = static_cast<float>(r * (1.0 + (x - sphereMouse.x) / w));
      else if (x < sphereMouse.x)
        r = static_cast<float>(r / (1.0 + (sphereMouse.x - x) / w));
    }
  } else if (PickAt(x, y)) {
    const twVec3f hit(pickData.point);
    const float h = (hit - sphereLastPoint).Length();
    if (x > sphereMouse.x)
      r += h;
    else if (x < sphereMouse.x)
      r = std::max(r - h, kMinSphereRadius);
    sphereLastPoint = hit;
    overlay.newCenter = twVec3d(sphereCentre);
    overlay.n = twVec3d(sphereNormal);
  }
  sphereMouse = {x, y};
  overlay.radius = r;
  DrawOverlay();
  app_->SetFloatFlag(kFlagSphereRadius, r, true);
}

void twToolMeshSelectionBase::GrowSphereRadius(int action) { StepSphereRadius(action, true); }

void twToolMeshSelectionBase::ShrinkSphereRadius(int action) { StepSphereRadius(action, false); }

void twToolMeshSelectionBase::StepSphereRadius(int action, bool grow)
{
  if (action != twKeyAction::Down)
    return;
  EraseOverlay();
  const bool coarse = IsModifierHeld(twModifierKey::Shift);
  const double factor = coarse ? (grow ? 2.0 : 0.5) : (grow ? 1.05 : 0.95);
  const float r = static_cast<float>(app_->GetFloatFlag(kFlagSphereRadius) * factor);
  app_->SetFloatFlag(kFlagSphereRadius, r, true);
  overlay.radius = r;
  DrawOverlay();
}

// --- Modes 4 and 5: lasso and click polygon -----------------------------------------------------

void twToolMeshSelectionBase::LassoDrag(float x, float y)
{
  if (!polygon.empty() && polygon.back() == twVec2f{x, y})
    return;
  EraseOverlay();
  polygon.push_back({x, y});
  DrawOverlay();
}

void twToolMeshSelectionBase::PolygonMove(float x, float y)
{
  ReportHit(x, y);
  if (polygon.empty()) {
    polygonHasMovingPoint = false;
    return;
  }
  if (polygon.back() == twVec2f{x, y})
    return;
  EraseOverlay();
  if (polygonHasMovingPoint)
    polygon.pop_back();
  polygon.push_back({x, y});
  polygonHasMovingPoint = true;
  DrawOverlay();
}

// The record takes its own copy of the outline: a background copy of the
// record may still read it after the gesture has dropped its points.
void twToolMeshSelectionBase::SelectPolygon(float x, float y)
{
  EraseOverlay();
  if (polygon.size() >= 3 && selectionData) {
    selectionData->opCode = AreaOperation();
    selectionData->shape = kShapeLasso;
    selectionData->lassoPolygon = polygon;
    app_->GetTaskMgr()->RunTask(kTaskSelection, selectionData);
    OnStrokeFinished(x, y);
    if (twSurfaceMgr* surfaces = SurfaceMgr())
      SendSelectedFaces(surfaces->CountSelectedFaces());
    RedrawSelection(app_->GetDisplayMgr()->GetNumVisibleViews() > 1);
  }
  polygon.clear();
}

// --- Mode 6: vertex pick ------------------------------------------------------------------------

bool twToolMeshSelectionBase::PickVertex(float x, float y)
{
  pickData.targetKind = object_kind_;
  pickData.wantVertex = true;
  pickedMesh = pickedFace = pickedVertex = -1;
  PickAt(x, y);
  // The other picks do not look for a vertex.
  pickData.wantVertex = false;
  if (!pickData.hit || !pickData.vertexFound)
    return false;
  pickedMesh = pickData.meshIndex;
  pickedFace = pickData.face;
  pickedVertex = pickData.vertex;
  return true;
}

void twToolMeshSelectionBase::VertexMove(float x, float y)
{
  EraseOverlay();
  if (!PickVertex(x, y))
    return;
  twSurfaceMgr* surfaces = SurfaceMgr();
  twTriMesh* mesh = surfaces ? surfaces->GetMesh(pickedMesh) : nullptr;
  if (!mesh)
    return;
  const int style = app_->GetLongFlag(kFlagRenderStyle);
  if (style == 0) {
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    const twVec3f* p = vertices ? vertices->GetPoint(pickedVertex) : nullptr;
    twVec2d screen;
    if (!p || !ProjectToView(twVec3d(*p), screen))
      return;
    overlay.a = screen;
    SendCoordinates(twVec3d(*p));
  } else if (style == 5 || style == 6) {
    twVec2f uv{0.0f, 0.0f};
    if (style == 5)
      mesh->GetCornerUV(pickedFace, pickedVertex, &uv);
    else
      mesh->GetCornerUV2(pickedFace, pickedVertex, &uv);
    twVec2d screen;
    if (!ProjectToView(twVec3d(uv.x, uv.y, 0.0), screen))
      return;
    overlay.a = screen;
  }
  DrawOverlay();
}

// --- Mode 7: edge pick --------------------------------------------------------------------------

bool twToolMeshSelectionBase::PickEdge(float x, float y)
{
  if (!edgeInfoData)
    return false;
  edgeInfoData->x = x;
  edgeInfoData->y = y;
  return app_->GetTaskMgr()->RunTask(kTaskEdgeInfo, edgeInfoData) && edgeInfoData->hit;
}

void twToolMeshSelectionBase::EdgeMove(float x, float y)
{
  EraseOverlay();
  if (!PickEdge(x, y))
    return;
  twVec2d screen;
  if (!ProjectToView(twVec3d(edgeInfoData->edgePoint), screen))
    return;
  twSurfaceMgr* surfaces = SurfaceMgr();
  twTriMesh* mesh = surfaces ? surfaces->GetMesh(edgeInfoData->meshIndex) : nullptr;
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  const twVec3f* a = vertices ? vertices->GetPoint(edgeInfoData->vertexA) : nullptr;
  const twVec3f* b = vertices ? vertices->GetPoint(edgeInfoData->vertexB) : nullptr;
  if (!a || !b)
    return;
  overlay.a = screen;
  overlay.p = twVec3d(*a);
  overlay.q = twVec3d(*b);
  DrawOverlay();
}

void twToolMeshSelectionBase::EdgeSelect(float x, float y)
{
  EraseOverlay();
  if (PickEdge(x, y)) {
    twSurfaceMgr* surfaces = SurfaceMgr();
    if (twTriMesh* mesh = surfaces ? surfaces->GetMesh(edgeInfoData->meshIndex) : nullptr) {
      const int low = std::min(edgeInfoData->vertexA, edgeInfoData->vertexB);
      const int high = std::max(edgeInfoData->vertexA, edgeInfoData->vertexB);
      if (CtrlOrBrushCtrl())
        mesh->RemoveSelectedEdge(low, high);
      else
        mesh->AddSelectedEdge(low, high);
    }
  }
  OnStrokeApplied(x, y);
  RedrawSelection(false);
}

// --- Mode 8: hole and vertex hover --------------------------------------------------------------

bool twToolMeshSelectionBase::PickHoleAt(float x, float y, float halfBox, float tolerance)
{
  twCamera* camera = app_->GetDisplayMgr()->GetActiveCamera();
  if (!holeSelectionData || !camera)
    return false;
  twTaskDataMeshHoleSelection& r = *holeSelectionData;
  r.opCode = kHolePick;
  r.selectBy = kHolePickByRectangle;
  r.pickX = x;
  r.pickY = y;
  r.pickLeft = x - halfBox;
  r.pickTop = y - halfBox;
  r.pickRight = x + halfBox;
  r.pickBottom = y + halfBox;
  r.pickTolerance = tolerance < 0.0f ? kHolePickTolerance : tolerance;
  r.pickMatrix = camera->GetWindowTransform();
  // A failed run leaves the results alone: they must not pass for a hit.
  r.resultMesh = r.resultHole = r.resultVertexIndex = r.resultVertex = -1;
  return app_->GetTaskMgr()->RunTask(twTaskDataMeshHoleSelection::kTaskId, holeSelectionData);
}

void twToolMeshSelectionBase::HoleMove(float x, float y)
{
  app_->SetLongFlag(kFlagCursorKind, kCursorPlain, true);
  EraseOverlay();
  if (!PickHoleAt(x, y, pickRadius))
    return;
  const twTaskDataMeshHoleSelection& r = *holeSelectionData;
  // Hole ids are negative, so the hole word cannot say "none"; the vertex
  // index is only set for a hole vertex found.
  if (r.resultVertexIndex < 0)
    return;
  pickedVertex = r.resultVertex;
  app_->SetLongFlag(kFlagCursorKind, kCursorOver, true);
  if (overlay.kind == kFigureMarkedCircle) {
    overlay.a = twVec2d(r.resultScreenX, r.resultScreenY);
    DrawOverlay();
  }
}

void twToolMeshSelectionBase::NearestVertexDown(float x, float y)
{
  pickedMesh = pickedFace = pickedVertex = -1;
  twTriMesh* mesh = PickAt(x, y);
  if (!mesh || !pickData.faceHit)
    return;
  pickedMesh = pickData.meshIndex;
  pickedFace = pickData.face;
  twTriSet* faces = mesh->GetTriSet();
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  const int* corner = faces ? faces->GetFaceVertices(pickedFace) : nullptr;
  twCamera* camera = app_->GetDisplayMgr()->GetActiveCamera();
  if (!corner || !vertices || !camera)
    return;
  std::set<int> near{corner[0], corner[1], corner[2]};
  mesh->GrowVertexSet(near, 5);
  const twMat4d toScreen = camera->GetWindowTransform();
  double best = 1e20;
  for (const int v : near) {
    const twVec3f* p = vertices->IsElementUsed(v) ? vertices->GetPoint(v) : nullptr;
    if (!p)
      continue;
    const twVec2d s = ProjectToScreen(toScreen, twVec3d(*p));
    const double d = (s.x - x) * (s.x - x) + (s.y - y) * (s.y - y);
    if (d < best) {
      best = d;
      pickedVertex = v;
    }
  }
}

// --- Mode 9 and the marker operations -----------------------------------------------------------

void twToolMeshSelectionBase::MarkerMove(float x, float y)
{
  app_->SetLongFlag(kFlagCursorKind, kCursorPlain, true);
  EraseOverlay();
  const int marker = PickMarker(x, y);
  if (marker < 0)
    return;
  app_->SetLongFlag(kFlagCursorKind, kCursorOver, true);
  twVec2d screen;
  if (overlay.kind == kFigureMarkedCircle && MarkerOnScreen(marker, screen)) {
    overlay.a = screen;
    DrawOverlay();
  }
}

bool twToolMeshSelectionBase::MarkerOnScreen(int marker, twVec2d& out)
{
  twMarkerMgr* markers = DataBaseMgr()->GetMarkerMgr();
  float p[3] = {0.0f, 0.0f, 0.0f};
  return markers && markers->GetMarkerPosition(p, marker, 0) && ProjectToView(twVec3d(p[0], p[1], p[2]), out);
}

// A point in the picked face, held by the weights of its first two
// corners, so that it stays on the surface when the mesh moves.
bool twToolMeshSelectionBase::PickSurfacePoint(float x, float y, ConstrainedPoint* out)
{
  pickData.x = x;
  pickData.y = y;
  if (!app_->GetTaskMgr()->RunTask(kTaskTriangleInfo2, &pickData) || !pickData.faceHit || !out)
    return false;
  *out = ConstrainedPoint{};
  out->kind = 3;
  out->meshId = pickData.meshIndex;
  out->element = pickData.face;
  out->face = {static_cast<float>(pickData.u), static_cast<float>(pickData.v)};
  return true;
}

twToolMeshSelectionBase::CurveHit twToolMeshSelectionBase::CurvePointAt(float x, float y, ConstrainedPoint& target)
{
  twCurveMgr* curves = DataBaseMgr()->GetCurveMgr();
  if (!curveInfoData || !curves)
    return CurveHit::None;
  twTaskDataCurveInfo& info = *curveInfoData;
  info.x = x;
  info.y = y;
  info.tolerance = pickRadius;
  // A run that fails, or finds nothing, must not pass the last run's hit.
  info.curveId = -1;
  info.objectKind = 0;
  info.objectIndex = -1;
  if (!app_->GetTaskMgr()->RunTask(twTaskDataCurveInfo::kTaskId, curveInfoData))
    return CurveHit::None;
  if (info.curveId != -1)
    return curves->GetCurveSurfacePoint(info.curveId, info.parameter, &target) ? CurveHit::Curve : CurveHit::None;
  if (info.objectKind == twTaskDataCurveInfo::kCurveOnSurface && curves->HasCurveOnSurface(info.objectIndex)) {
    target = info.point;
    return CurveHit::SurfaceCurvePoint;
  }
  return CurveHit::None;
}

int twToolMeshSelectionBase::PickMarker(float x, float y)
{
  if (!DataBaseMgr()->GetMarkerMgr())
    return -1;
  app_->SetBooleanFlag(kFlagMarkersShown, true, true);
  return FindMarkerNear(x, y, pickRadius, nullptr);
}

// The first marker, in index order, whose screen position lies in the
// square of half-side `radius` around (x, y), edges included.
int twToolMeshSelectionBase::FindMarkerNear(float x, float y, float radius, twVec3f* position)
{
  return twMarkerSearch::FindNear(app_, x, y, radius, position);
}

void twToolMeshSelectionBase::SendMarkerPosition(int marker)
{
  float p[3] = {0.0f, 0.0f, 0.0f};
  twMarkerMgr* markers = DataBaseMgr()->GetMarkerMgr();
  if (markers && markers->GetMarkerPosition(p, marker, 0))
    SendCoordinates(twVec3d(p[0], p[1], p[2]));
}

int twToolMeshSelectionBase::AddMarker(float x, float y)
{
  twMarkerMgr* markers = DataBaseMgr()->GetMarkerMgr();
  if (!markers)
    return -1;
  app_->SetBooleanFlag(kFlagMarkersShown, true, true);
  ConstrainedPoint pick;
  if (!PickSurfacePoint(x, y, &pick))
    return -1;
  const int marker = markers->CreateMarker(pick, kMarkers);
  if (marker >= 0)
    SendMarkerPosition(marker);
  return marker;
}

int twToolMeshSelectionBase::MoveMarker(int marker, float x, float y)
{
  twMarkerMgr* markers = DataBaseMgr()->GetMarkerMgr();
  if (!markers)
    return -1;
  app_->SetBooleanFlag(kFlagMarkersShown, true, true);
  twBasicObject* object = markers->GetObject(marker);
  if (!object || object->IsLocked())
    return marker;
  ConstrainedPoint pick;
  if (!PickSurfacePoint(x, y, &pick))
    return marker;
  markers->SetMarkerPoint(marker, pick);
  SendMarkerPosition(marker);
  return marker;
}

// --- Selection ----------------------------------------------------------------------------------

void twToolMeshSelectionBase::ClearSelection()
{
  if (!selectionData)
    return;
  selectionData->opCode = clearOp;
  twTaskMgr* tasks = app_->GetTaskMgr();
  if (!IsObjectOperation(clearOp)) {
    tasks->RunTask(kTaskSelection, selectionData);
    return;
  }
  // Clearing an empty object selection would report a change that did not
  // happen.
  const int kind = selectionData->targetKind;
  const bool hadSelection = !SelectedObjects(kind).empty();
  if (IsComposite(kind))
    if (twObjectMgr* composite = DataBaseMgr()->GetObjectMgr(kCompositeSurfaces))
      composite->ClearSelection();
  if (hadSelection) {
    tasks->RunTask(kTaskSelection, selectionData);
    SendSelectedFaces(0);
  }
}

// --- Overlays -----------------------------------------------------------------------------------

void twToolMeshSelectionBase::DrawOverlay()
{
  // The point-list figures read the gesture's points from the record.
  if (mode == 4 || mode == 5)
    overlay.points2d = polygon;
  twDisplayMgr* display = app_->GetDisplayMgr();
  overlayShape.Draw(display, overlayArg);
  if (overlay2.enabled)
    overlay2Shape.Draw(display, overlay2Arg);
}

void twToolMeshSelectionBase::EraseOverlay()
{
  twDisplayMgr* display = app_->GetDisplayMgr();
  overlayShape.Erase(display, overlayArg);
  if (overlay2.enabled)
    overlay2Shape.Erase(display, overlay2Arg);
}

bool twToolMeshSelectionBase::ResetOverlayState()
{
  overlayShape.Forget();
  overlay2Shape.Forget();
  return false;
}

// --- Render lists -------------------------------------------------------------------------------

void twToolMeshSelectionBase::BuildMainList()
{
  if (lists.mainList != twMeshToolRenderLists::kNoList)
    return;
  BeforeBuildMainList();
  // A widget another tool left shown would be drawn, and take clicks, in a
  // tool that has not placed it yet.
  if (twWidgetData* data = GetWidgetData())
    data->shown = false;
  lists.BuildMain(app_, extraMainRecord, extraRenderRecord);
}

void twToolMeshSelectionBase::BuildSelectionList()
{
  if (lists.selectionList != twMeshToolRenderLists::kNoList)
    return;
  twPassList more;
  AddSelectionListRecords(&more);
  lists.BuildSelection(app_, more);
}

void twToolMeshSelectionBase::BuildPickList() { lists.BuildPick(app_); }
void twToolMeshSelectionBase::BuildBackgroundList() { lists.BuildBackground(app_); }
void twToolMeshSelectionBase::BuildLayerList() { lists.BuildLayer(app_, extraRenderRecord); }
void twToolMeshSelectionBase::BuildOverlayList() { lists.BuildOverlay(app_); }
void twToolMeshSelectionBase::BuildUVList() { lists.BuildUV(app_); }

void twToolMeshSelectionBase::RedrawSelection(bool allViews) { lists.RedrawSelection(app_, tool_id_, allViews); }
void twToolMeshSelectionBase::RestoreMainList() { lists.RestoreMain(app_); }

void twToolMeshSelectionBase::RedrawInMotion(bool allViews)
{
  twShaderData* motion = lists.meshMotion;
  twShaderData* index = lists.meshIndex;
  twShaderData* visible = lists.meshVisible;
  twShaderDataClearColor* clear = lists.clearBackground;
  if (!motion || !index || !visible || !clear)
    return;
  motion->enabled = true;
  index->enabled = false;
  visible->enabled = false;
  // The clear takes depth along: the pick pass draws into a framebuffer of
  // its own, so no depth of this frame is there to keep.
  const int clearMode = clear->clearMode;
  clear->clearMode = twMeshToolCode::kClearBackground;
  twDisplayMgr* display = app_->GetDisplayMgr();
  if (allViews) {
    display->Redraw(twRedrawView::kAllNow);
  } else {
    InvalidateViewTextures();
    display->Redraw(display->GetActiveView());
  }
  clear->clearMode = clearMode;
  index->enabled = true;
  visible->enabled = true;
  motion->enabled = false;
}
void twToolMeshSelectionBase::RedrawOverlayList(bool allViews) { lists.RedrawOverlay(app_, allViews); }
void twToolMeshSelectionBase::EnterFlatView() { lists.EnterFlatView(app_, viewModeStyle); }
void twToolMeshSelectionBase::LeaveFlatView() { lists.LeaveFlatView(app_); }

void twToolMeshSelectionBase::ShowGridMode1()
{
  if (lists.grid)
    lists.grid->gridStyle = 1;
}

// --- Task requests ------------------------------------------------------------------------------

void twToolMeshSelectionBase::Refresh()
{
  if (lists.mainList != twMeshToolRenderLists::kNoList)
    SetRedrawMode(lists.mainList);
  Redraw(twRedrawView::kAllQueued);
}

// Runs a working copy here; `copyBack` hands its results to the requester.
bool twToolMeshSelectionBase::RunCopyHere(int taskId, twTaskData* request, bool copyBack)
{
  twTaskData* copy = NewTaskCopy(taskId, request);
  if (!copy)
    return false;
  twTaskMgr* tasks = app_->GetTaskMgr();
  const bool ok = tasks->RunTask(taskId, copy);
  if (copyBack)
    tasks->CopyTaskData(taskId, copy, request);
  copy->Release();
  return ok;
}

bool twToolMeshSelectionBase::OnTaskRequest(int taskId, twTaskData* data, bool wait)
{
  if (data)
    data->targetKind = object_kind_;
  ResetOverlayState();
  twTaskMgr* tasks = app_->GetTaskMgr();
  switch (taskId) {
    case kTaskUnitConversion:
      if (!data)
        return false;
      if (data->opCode == kUnitConversionHere)
        return tasks->RunTask(taskId, data);
      // The tools hear the change of the unit flag under the application
      // lock, which a requester holds while it waits for a background run
      // to end: the run would wait for it in turn.  What changes the flag
      // runs here, refused while busy as a background run would be.
      if (data->opCode == kSetSceneUnit || data->opCode == kConvertScene) {
        if (app_->IsBusy())
          return false;
        const bool ok = tasks->RunTask(taskId, data);
        AfterUnitConversion();
        return ok;
      }
      return RunInBackground(taskId, data);
    case kTaskSelection: return RequestSelection(data, wait);
    case twTaskDataDeleteMesh::kTaskId: return RequestDelete(data);
    case kTaskSmooth:
    case kTaskMerge: return RunInBackground(taskId, data);
    case kTaskSculpt: return RequestSculpt(data, wait);
    case kTaskDecimate:
      if (!data)
        return false;
      if (data->opCode >= 1 && data->opCode <= 4)
        return tasks->RunTask(taskId, data);
      return RunInBackground(taskId, data);
    case kTaskSubdivide:
      if (!data)
        return false;
      ResetOverlayState();
      if (object_kind_ == kMeshes)
        DataBaseMgr()->PrepareTopologyChange(-1);
      return RunInBackground(taskId, data);
    case kTaskCopy:
      if (!data || app_->IsBusy())
        return false;
      if (object_kind_ == kMeshes)
        DataBaseMgr()->PrepareTopologyChange(-1);
      return RunInBackground(taskId, data);
    case kTaskExtend:
    case kTaskMorph: return RequestExtend(taskId, data, wait);
    case twTaskDataMeshQuadEditor::kTaskId: return RequestQuadMesh(data, wait);
    case twTaskDataReverseOrientation::kTaskId:
      if (!data)
        return true;
      DataBaseMgr()->PrepareTopologyChange(-1);
      return RunInBackground(taskId, data);
    case kTaskSyncMesh: return RequestSync(data, wait);
    case kTaskPerVertex: {
      if (!data)
        return true;
      const bool ok = tasks->RunTask(taskId, data);
      if (wait)
        Refresh();
      return ok;
    }
    case kTaskPlaneSection:
      if (!data)
        return true;
      return RunInBackground(taskId, data);
    default: return twToolCommonControlBase::OnTaskRequest(taskId, data, wait);
  }
}

bool twToolMeshSelectionBase::RequestSelection(twTaskData* data, bool wait)
{
  if (!data)
    return true;
  const bool ok = RunCopyHere(kTaskSelection, data, false);
  ReportSelection(-1.0f, -1.0f);
  if (wait)
    Refresh();
  return ok;
}

// Constrained meshes are deleted at once: their pick images go stale with
// them.  Plain meshes are deleted in the background.
bool twToolMeshSelectionBase::RequestDelete(twTaskData* data)
{
  if (!data)
    return true;
  if (object_kind_ == kConstrainedMeshes) {
    const bool ok = RunCopyHere(twTaskDataDeleteMesh::kTaskId, data, false);
    InvalidateMeshTextures(2);
    Refresh();
    return ok;
  }
  if (object_kind_ == kMeshes)
    return RunInBackground(twTaskDataDeleteMesh::kTaskId, data);
  return false;
}

bool twToolMeshSelectionBase::RequestSculpt(twTaskData* data, bool wait)
{
  if (!data)
    return false;
  switch (data->runMode) {
    case 0: {
      const bool ok = RunCopyHere(kTaskSculpt, data, true);
      if (wait)
        Redraw(twRedrawView::kAllQueued);
      return ok;
    }
    case 1:
    case 2: return RunInBackground(kTaskSculpt, data);
    default: return false;
  }
}

bool twToolMeshSelectionBase::RequestExtend(int taskId, twTaskData* data, bool wait)
{
  if (!data)
    return true;
  const bool ok = RunCopyHere(taskId, data, true);
  if (wait) {
    InvalidateMeshTextures(4);
    InvalidateMeshTextures(1);
    Refresh();
  }
  return ok;
}

// The quad mesh replaces faces, so the face selection, which names faces
// by index, is cleared afterwards.
bool twToolMeshSelectionBase::RequestQuadMesh(twTaskData* data, bool wait)
{
  if (!data)
    return true;
  ResetOverlayState();
  const bool ok = RunCopyHere(twTaskDataMeshQuadEditor::kTaskId, data, true);
  if (selectionData2) {
    selectionData2->opCode = kClearFaceSelection;
    selectionData2->targetKind = object_kind_;
    app_->GetTaskMgr()->RunTask(kTaskSelection, selectionData2);
  }
  ReportSelection(-1.0f, -1.0f);
  if (wait) {
    if (object_kind_ == kMeshes)
      InvalidateMeshTextures(1);
    else if (object_kind_ == kConstrainedMeshes)
      InvalidateMeshTextures(2);
    Refresh();
  }
  return ok;
}

bool twToolMeshSelectionBase::RequestSync(twTaskData* data, bool wait)
{
  if (!data)
    return true;
  twTaskData* copy = NewTaskCopy(kTaskSyncMesh, data);
  if (!copy)
    return false;
  twSurfaceMgr* surfaces = SurfaceMgr();
  const std::list<int>* selected = surfaces ? surfaces->GetSelectionList() : nullptr;
  const bool noneSelected = !selected || selected->empty();
  const auto* sync = dynamic_cast<twTaskDataSyncMesh*>(copy);
  // Scope 0 works on the selected meshes: without any, nothing would run.
  if (sync && sync->scope == 0 && noneSelected) {
    copy->Release();
    return false;
  }
  twTaskMgr* tasks = app_->GetTaskMgr();
  const bool ok = tasks->RunTask(kTaskSyncMesh, copy);
  tasks->CopyTaskData(kTaskSyncMesh, copy, data);
  copy->Release();
  InvalidateMeshTextures(1);
  update_on_exit_ = true;
  twWidget* widget = GetWidget();
  if (widget && widget->IsVisible() && !noneSelected) {
    const twBox3f box = DataBaseMgr()->GetBoundingBox(1, 0);
    if (!box.IsEmpty()) {
      OnSelectionBoxShown();
      FitWidgetToBox(box, 0);
    }
  }
  if (wait) {
    ResetOverlayState();
    update_on_exit_ = false;
    DataBaseMgr()->UpdateManagers(-1);
    Redraw(kRedrawAllAndObjects);
  }
  return ok;
}

void twToolMeshSelectionBase::AfterUnitConversion()
{
  if (object_kind_ == kMeshes) {
    update_on_exit_ = false;
    DataBaseMgr()->UpdateManagers(-1);
  }
  InvalidateMeshTextures(4);
  InvalidateMeshTextures(1);
  Redraw(kRedrawAllAndObjects);
}

bool twToolMeshSelectionBase::OnTaskDone(int taskId, twTaskData* data, int state)
{
  const bool plain = object_kind_ == kMeshes;
  switch (taskId) {
    case kTaskUnitConversion:
      AfterUnitConversion();
      break;
    case twTaskDataDeleteMesh::kTaskId:
      if (!data)
        return true;
      if (plain)
        DataBaseMgr()->PackMeshes(-1);
      InvalidateMeshTextures(4);
      InvalidateMeshTextures(1);
      Redraw(twRedrawView::kAllQueued);
      break;
    case kTaskSmooth:
    case kTaskSculpt:
      if (taskId == kTaskSmooth && !data)
        return true;
      if (plain) {
        update_on_exit_ = false;
        DataBaseMgr()->UpdateManagers(-1);
      }
      InvalidateMeshTextures(4);
      InvalidateMeshTextures(1);
      Redraw(twRedrawView::kAllQueued);
      break;
    case kTaskDecimate:
      if (!data)
        return true;
      FinishDecimation(data);
      break;
    case kTaskSubdivide:
    case kTaskMerge:
    case twTaskDataReverseOrientation::kTaskId:
      if (plain)
        DataBaseMgr()->PackMeshes(-1);
      InvalidateMeshTextures(kAllTextureLayers);
      ResetOverlayState();
      Redraw(twRedrawView::kAllQueued);
      ReportCounts();
      break;
    case kTaskCopy:
      if (plain) {
        InvalidateMeshTextures(4);
        InvalidateMeshTextures(1);
        DataBaseMgr()->PackMeshes(-1);
      } else if (object_kind_ == kConstrainedMeshes) {
        InvalidateMeshTextures(2);
      }
      Redraw(twRedrawView::kAllQueued);
      break;
    case kTaskPlaneSection: Redraw(twRedrawView::kAllQueued); break;
    default: return twToolCommonControlBase::OnTaskDone(taskId, data, state);
  }
  if (data)
    data->Release();
  return true;
}

// The background run reduced the meshes; the finishing pass, here, puts
// the result into the meshes the display reads.
void twToolMeshSelectionBase::FinishDecimation(twTaskData* data)
{
  data->opCode = kDecimateFinish;
  if (auto* decimate = dynamic_cast<twTaskDataDecimateMesh*>(data))
    decimate->scope = 1;
  app_->GetTaskMgr()->RunTask(kTaskDecimate, data);
  InvalidateMeshTextures(kAllTextureLayers);
  Redraw(twRedrawView::kAllQueued);
  ReportCounts();
}
