// twToolMeshPlane: the plane tool's set-up, fit, plane edits and its task
// filter.

#include "twToolMeshPlane.h"

#include "tw2DImageMgr.h"
#include "twAnalyticObject.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twImage.h"
#include "twMeshToolCodes.h"
#include "twProjectionImageLayers.h"
#include "twNewTaskRecord.h"
#include "twShaderDataClearColor.h"
#include "twShaderDataPlaneWidget.h"
#include "twShaderDataTriMeshIndex.h"
#include "twShaderDataTriMeshVisible.h"
#include "twSurfaceMgr.h"
#include "twTaskData.h"
#include "twTaskDataCopyMesh.h"
#include "twTaskDataDeleteMesh.h"
#include "twTaskDataOrientByPlane.h"
#include "twTaskDataPlaneCutMesh.h"
#include "twTaskDataPlaneSculptMesh.h"
#include "twTaskDataPlaneSectionCurve.h"
#include "twTaskDataPVLAttribute.h"
#include "twTaskDataPlaneWidgetEditor.h"
#include "twTaskDataSculptMesh.h"
#include "twTaskDataTriangleInfo.h"
#include "twTaskMgr.h"
#include "twTypeCodes.h"
#include "twVirtualKeys.h"
#include "twWidget.h"
#include "twWidgetData.h"

#include <algorithm>
#include <cstdio>
#include <list>

// Named: the sources of the module share unity batches.
namespace mesh_plane_tool {

constexpr int kPlaneWidget = 5;
constexpr int kFlagPlaneId = 0x27000;
// The plane every plane tool edits, and its twin the display also knows.
constexpr int kActivePlane = 0x130000;
constexpr int kSecondPlane = 0x130001;
// Where 'm' copies the plane to give it a mesh, and where 0xE003's
// operation 9 keeps it.
constexpr int kMeshedPlane = 0x1F007B;
constexpr int kKeptPlane = 0x110000;

// Display flags of the plane modes.
constexpr int kFlagClipByPlane = 0x10111;
constexpr int kFlagClipBothSides = 0x10112;
constexpr int kFlagExtraPlaneDrawing = 0x19006;
constexpr int kFlagKeepAspect = 0x19004;
constexpr int kFlagPlaneStyle = 0x20082;
constexpr int kFlagFitThroughCentre = 0x10D01;
constexpr int kCookieCutterPlaneStyle = 8;

// Tasks.
constexpr int kTaskDelete = 0x200B;
constexpr int kTaskSculpt = 0x200D;
constexpr int kTaskPlaneSculpt = 0x200E;
constexpr int kTaskCopy = 0x2014;
constexpr int kTaskPlaneCut = 0x2017;
constexpr int kTaskOrient = 0x2022;
constexpr int kTaskSectionCurve = 0x5001;
constexpr int kTaskPlaneEditor = 0xE003;

// Operations.
constexpr int kDeleteAbovePlane = 10, kDeleteAboveWidget = 11;
constexpr int kDeleteBelowPlane = 12, kDeleteBelowWidget = 13;
constexpr int kHoleProjection = 3;
constexpr int kCopyFirst = 16, kCopyLast = 26, kCopyNotByPlane = 24;
constexpr int kCutWithPlane = 0, kCutAtWidget = 1;
constexpr int kSectionSeries = 0, kSectionAtWidget = 4;
constexpr int kEditFit = 0, kEditUserPlane = 1, kEditFirstStep = 2, kEditLastStep = 6;
constexpr int kEditSculpt = 8, kEditKeepPlane = 9;
constexpr int kSculptPlaneDisplacement = 8;
constexpr int kSculptSelectedMeshes = 1;

constexpr int kRedrawAllAndObjects = -5;
constexpr int kClearColourOnly = 1;
constexpr int kMsgCoordinates = 15;
// Key actions: only the press does anything.
constexpr int kKeyDown = 0;

// Box mode and filter of the database manager's selection box, and the
// mode of its box of the visible meshes where they are shown.
constexpr int kSelectedBox = 1;
constexpr int kVisibleMeshesBox = 8;

// A new record of the task as the class the request handler fills; a
// record of another class is given back at once.
template <class Record>
Record* Typed(twTaskData* made)
{
  if (!made)
    return nullptr;
  if (auto* record = dynamic_cast<Record*>(made))
    return record;
  made->Release();
  return nullptr;
}

}  // namespace mesh_plane_tool

twToolMeshPlane::twToolMeshPlane(int objectKind, int mode)
    : twToolMeshManipulator(objectKind), planeMode(mode), planeIdFlag(mesh_plane_tool::kFlagPlaneId)
{
  refitOnSync = true;
}

// The editor record is its task's default record: it belongs to the basic
// module, which may be gone when the tools are, and giving the reference
// back would delete a record that was never made by new.
twToolMeshPlane::~twToolMeshPlane() = default;

// --- Life cycle ---------------------------------------------------------------------------------

bool twToolMeshPlane::Enter(bool sameGroup)
{
  using namespace mesh_plane_tool;
  // The record and the plane id first: the manipulator's Enter fits the
  // widget when a selection exists, and that fit fills the record and
  // writes the plane the id names.
  if (!editorRecord) {
    twTaskData* held = app_->GetTaskMgr()->GetDefaultTaskData(kTaskPlaneEditor);
    editorRecord = dynamic_cast<twTaskDataPlaneWidgetEditor*>(held);
    if (editorRecord)
      editorRecord->AddRef();
  }
  switch (planeMode) {
  case 0:
    app_->SetBooleanFlag(kFlagClipByPlane, false, true);
    app_->SetBooleanFlag(kFlagClipBothSides, false, true);
    app_->SetLongFlag(kFlagPlaneId, kActivePlane, true);
    break;
  case 1:
    app_->SetBooleanFlag(kFlagClipByPlane, true, true);
    app_->SetBooleanFlag(kFlagClipBothSides, true, true);
    app_->SetLongFlag(kFlagPlaneId, kActivePlane, true);
    break;
  case 2:
    app_->SetBooleanFlag(kFlagClipByPlane, true, true);
    app_->SetBooleanFlag(kFlagClipBothSides, false, true);
    app_->SetLongFlag(kFlagPlaneId, kActivePlane, true);
    break;
  case 4:
    app_->SetBooleanFlag(kFlagClipByPlane, true, true);
    app_->SetBooleanFlag(kFlagClipBothSides, false, true);
    app_->SetBooleanFlag(kFlagExtraPlaneDrawing, true, true);
    app_->SetLongFlag(kFlagPlaneId, kActivePlane, true);
    savedPlaneStyle = app_->GetLongFlag(kFlagPlaneStyle);
    app_->SetLongFlag(kFlagPlaneStyle, kCookieCutterPlaneStyle, true);
    app_->SetBooleanFlag(kFlagKeepAspect, false, true);
    break;
  default:
    app_->SetBooleanFlag(kFlagClipByPlane, false, true);
    break;
  }
  // The fit below places the plane on the box face, as every later fit.
  app_->SetBooleanFlag(kFlagFitThroughCentre, false, true);

  const bool answer = twToolMeshManipulator::Enter(sameGroup);
  if (planeMode == 5 && planeRecord)
    planeRecord->enabled = false;
  return answer;
}

void twToolMeshPlane::Exit(bool sameGroup)
{
  using namespace mesh_plane_tool;
  app_->SetBooleanFlag(kFlagClipByPlane, false, true);
  if (planeMode == 4) {
    app_->SetBooleanFlag(kFlagExtraPlaneDrawing, false, true);
    app_->SetLongFlag(kFlagPlaneStyle, savedPlaneStyle, true);
  }
  twToolMeshManipulator::Exit(sameGroup);
}

// --- Render records and the fit -----------------------------------------------------------------

void twToolMeshPlane::BeforeBuildMainList()
{
  widget_id_ = mesh_plane_tool::kPlaneWidget;
  if (!planeRecord)
    planeRecord = std::make_unique<twShaderDataPlaneWidget>();
  planeRecord->enabled = true;
  for (bool& inView : planeRecord->inView)
    inView = true;
  planeRecord->skipInLightMode = true;
  planeRecord->drawMode = true;
  extraMainRecord = planeRecord.get();
}

// The plane widget's shader draws the tool manager's widget 5, which is
// this tool's: the record needs no widget of its own.
void twToolMeshPlane::AfterBuildLists() {}

void twToolMeshPlane::OnSelectionBoxShown() { SetPlaced(false); }

void twToolMeshPlane::FitWidgetToBox(const twBox3f& box, int refit)
{
  twWidget* widget = GetWidget();
  if (!widget || !GetWidgetData())
    return;
  if (!IsPlaced()) {
    fitBox = box;
    fitAspect = ImageAspect();
    // Asked before the widget is read: the plane widget makes a default
    // plane under the id when it reads its position and finds none.
    const bool missing = !HasPlane();
    twVec3d position{0.0, 0.0, 0.0};
    widget->GetPosition(&position);
    SetUpWidget(position, refit != 0 || missing);
    SetPlaneActive(true);
  }
  FinishFit();
}

bool twToolMeshPlane::SetUpWidget(const twVec3d& position, bool force)
{
  using namespace mesh_plane_tool;
  twAnalyticSurfaceMgr* analytics = AnalyticMgr();
  if (!analytics || !editorRecord)
    return false;
  if (!force && analytics->IsPlane(PlaneId()))
    return false;
  // No box, no fit: an empty box would size the plane to its 1e20
  // corners, so the plane stays as it is.
  if (fitBox.IsEmpty())
    return false;
  editorRecord->planeFlag = kFlagPlaneId;
  editorRecord->position = position;
  editorRecord->box = twBox3d(fitBox);
  editorRecord->aspect = fitAspect;
  if (editorRecord->opCode != kEditFit && editorRecord->opCode != kEditUserPlane)
    editorRecord->opCode = kEditFit;
  return app_->GetTaskMgr()->RunTask(kTaskPlaneEditor, editorRecord);
}

void twToolMeshPlane::FinishFit()
{
  SetPlaced(true);
  if (lists.meshVisible)
    lists.meshVisible->renderStyle = 0;
  if (lists.clearBackground)
    lists.clearBackground->clearMode = twMeshToolCode::kClearBackground;
}

float twToolMeshPlane::ImageAspect()
{
  tw2DImageMgr* images = DataBaseMgr()->Get2DImageMgr();
  if (!images || images->GetNumObjects() < 1)
    return 1.0f;
  int lowest = -1;
  int index = 0;
  for (bool more = images->GetFirstObjectIndex(&index); more; more = images->GetNextObjectIndex(&index))
    if (lowest < 0 || index < lowest)
      lowest = index;
  twImage* image = lowest >= 0 ? images->GetImage(lowest) : nullptr;
  if (!image || image->GetWidth() <= 0)
    return 1.0f;
  return static_cast<float>(image->GetHeight()) / static_cast<float>(image->GetWidth());
}

// --- Manipulator hooks --------------------------------------------------------------------------

void twToolMeshPlane::HideWidgetObjects()
{
  using namespace mesh_plane_tool;
  if (twAnalyticSurfaceMgr* analytics = AnalyticMgr()) {
    analytics->SetPlaneActive(kActivePlane, false);
    analytics->SetPlaneActive(kSecondPlane, false);
  }
  if (lists.meshIndex)
    lists.meshIndex->enabled = true;
  if (lists.clearBackground)
    lists.clearBackground->clearMode = kClearColourOnly;
  if (lists.meshVisible)
    lists.meshVisible->renderStyle = 0;
}

bool twToolMeshPlane::FinishWidgetEdit(float, float)
{
  SetPlaced(false);
  return false;
}

void twToolMeshPlane::Refresh(bool allViews)
{
  if (lists.meshIndex)
    lists.meshIndex->enabled = false;
  if (IsWidgetShown()) {
    twPlane3d plane;
    if (ReadPlane(plane))
      SendCoordinates(plane.origin);
  }
  twDisplayMgr* display = app_->GetDisplayMgr();
  display->Redraw(allViews ? twRedrawView::kAllNow : display->GetActiveView());
  if (lists.meshIndex)
    lists.meshIndex->enabled = true;
}

void twToolMeshPlane::GetWidgetTransform(twXformf& out) { out = twXformf(); }

void twToolMeshPlane::InvalidateTextures() {}

// --- Mouse and keys -----------------------------------------------------------------------------

int twToolMeshPlane::DoubleClickLeft(twVec2f pos)
{
  if (!IsWidgetShown())
    return 0;
  if (!PickAt(pos.x, pos.y) || !pickData.faceHit)
    return 0;
  const twTaskDataTriangleInfo& pick = pickData;
  twPlane3d plane;
  if (!ReadPlane(plane))
    return 0;
  // Along the normal only: orientation and size stay.
  const double d = (pick.point - plane.origin).Dot(plane.normal);
  plane.origin = plane.origin + plane.normal * d;
  StorePlane(plane);
  Refresh(true);
  return 1;
}

void twToolMeshPlane::OnMouseWheel(int delta, twVec2f pos)
{
  if (!IsWidgetShown())
    return;
  twAnalyticPick part;
  part.partType = editorRecord ? editorRecord->rotationAxis : -1;
  WheelEditAnalytic(static_cast<float>(delta), pos, part);
  Refresh(false);
}

int twToolMeshPlane::OnCommand(int command, int action)
{
  if (!IsWidgetShown())
    return 0;
  twAnalyticPick part;
  part.partType = editorRecord ? editorRecord->rotationAxis : -1;
  if (KeyEditAnalytic(command, action, part)) {
    Refresh(false);
    return 1;
  }
  return twToolMeshManipulator::OnCommand(command, action);
}

void twToolMeshPlane::OnKey(int key, int action)
{
  using namespace mesh_plane_tool;
  if (action != kKeyDown)
    return;
  if (key == 'c' || key == 'C') {
    SetPlaced(false);
    FitWidgetToBox(twBox3f(twVec3f(-1.0f, -1.0f, -1.0f), twVec3f(1.0f, 1.0f, 1.0f)), 1);
    if (twWidgetData* data = GetWidgetData())
      data->shown = true;
    Redraw(twRedrawView::kAllQueued);
    return;
  }
  if (key == 'm' || key == 'M') {
    if (!IsWidgetShown())
      return;
    twAnalyticSurfaceMgr* analytics = AnalyticMgr();
    twPlane3d plane;
    if (!analytics || !ReadPlane(plane))
      return;
    const bool hadPlane = analytics->IsPlane(kMeshedPlane);
    if (twAnalyticPlane* copy = analytics->GetPlane(kMeshedPlane)) {
      copy->SetPlane3d(plane);
      // A plane that already has its mesh keeps it.
      if (!hadPlane)
        copy->Tessellate();
    }
    Redraw(twRedrawView::kAllQueued);
    return;
  }
  twToolMeshManipulator::OnKey(key, action);
}

// --- Plane access -------------------------------------------------------------------------------

twAnalyticSurfaceMgr* twToolMeshPlane::AnalyticMgr() { return DataBaseMgr()->GetAnalyticSurfaceMgr(); }

int twToolMeshPlane::PlaneId() { return app_->GetLongFlag(planeIdFlag); }

int twToolMeshPlane::CurrentPlaneId() { return app_->GetLongFlag(mesh_plane_tool::kFlagPlaneId); }

bool twToolMeshPlane::HasPlane() { return HoldsPlane(PlaneId()); }

bool twToolMeshPlane::HoldsPlane(int id)
{
  twAnalyticSurfaceMgr* analytics = AnalyticMgr();
  return analytics && analytics->IsPlane(id);
}

// Only an id that holds a plane is read: the manager's getter would make a
// default plane there on the spot (or replace the primitive it holds).
twAnalyticPlane* twToolMeshPlane::ExistingPlane(int id) { return HoldsPlane(id) ? AnalyticMgr()->GetPlane(id) : nullptr; }

bool twToolMeshPlane::ReadPlane(twPlane3d& out) { return ReadPlaneAt(PlaneId(), out); }
bool twToolMeshPlane::ReadPlane(twPlane3f& out) { return ReadPlaneAt(PlaneId(), out); }
bool twToolMeshPlane::ReadCurrentPlane(twPlane3d& out) { return ReadPlaneAt(CurrentPlaneId(), out); }
bool twToolMeshPlane::ReadCurrentPlane(twPlane3f& out) { return ReadPlaneAt(CurrentPlaneId(), out); }

bool twToolMeshPlane::ReadPlaneAt(int id, twPlane3d& out)
{
  twAnalyticPlane* plane = ExistingPlane(id);
  if (plane)
    plane->GetPlane3d(out);
  return plane != nullptr;
}

bool twToolMeshPlane::ReadPlaneAt(int id, twPlane3f& out)
{
  twAnalyticPlane* plane = ExistingPlane(id);
  if (plane)
    plane->GetPlane3f(out);
  return plane != nullptr;
}

bool twToolMeshPlane::StorePlane(const twPlane3d& plane)
{
  twAnalyticSurfaceMgr* analytics = AnalyticMgr();
  twAnalyticPlane* object = analytics ? analytics->GetPlane(PlaneId()) : nullptr;
  if (!object)
    return false;
  object->SetPlane3d(plane);
  return true;
}

bool twToolMeshPlane::StorePlane(const twPlane3f& plane)
{
  twAnalyticSurfaceMgr* analytics = AnalyticMgr();
  twAnalyticPlane* object = analytics ? analytics->GetPlane(PlaneId()) : nullptr;
  if (!object)
    return false;
  object->SetPlane3f(plane);
  return true;
}

void twToolMeshPlane::SetPlaneActive(bool on)
{
  if (twAnalyticSurfaceMgr* analytics = AnalyticMgr())
    analytics->SetPlaneActive(PlaneId(), on);
}

bool twToolMeshPlane::IsPlaced()
{
  twWidgetData* data = GetWidgetData();
  return data && data->placed;
}

void twToolMeshPlane::SetPlaced(bool placed)
{
  if (twWidgetData* data = GetWidgetData())
    data->placed = placed;
}

bool twToolMeshPlane::IsWidgetShown()
{
  twWidgetData* data = GetWidgetData();
  return data && data->shown;
}

bool twToolMeshPlane::IsPlaneShown() { return IsWidgetShown() && HoldsPlane(CurrentPlaneId()); }

bool twToolMeshPlane::IsPrimitiveShown()
{
  twAnalyticSurfaceMgr* analytics = AnalyticMgr();
  return IsWidgetShown() && analytics && analytics->GetObject(PlaneId()) != nullptr;
}

void twToolMeshPlane::HideWidget()
{
  twWidgetData* data = GetWidgetData();
  if (!data)
    return;
  OnWidgetDragEnding();
  data->shown = false;
  GetWidget()->EndDrag();
  OnWidgetDragEnded();
}

bool twToolMeshPlane::StartInBackground(int taskId, twTaskData* record)
{
  if (!record)
    return false;
  if (app_->IsBusy() || app_->GetTaskMgr()->RunTaskInBackground(tool_id_, taskId, record) == -1) {
    record->Release();
    return false;
  }
  return true;
}

// --- Task requests ------------------------------------------------------------------------------

bool twToolMeshPlane::OnTaskRequest(int taskId, twTaskData* data, bool wait)
{
  using namespace mesh_plane_tool;
  if (data)
    data->targetKind = object_kind_;
  switch (taskId) {
  case kTaskDelete: return RequestDelete(data);
  case kTaskPlaneSculpt: return RequestPlaneSculpt(data, wait);
  case kTaskCopy: return RequestCopy(data);
  case kTaskPlaneCut: return RequestPlaneCut(data);
  case kTaskOrient: return RequestOrient(data, wait);
  case kTaskSectionCurve: return RequestSectionCurve(data, wait);
  case kTaskPlaneEditor: return RequestPlaneEdit(data, wait);
  default: return twToolMeshManipulator::OnTaskRequest(taskId, data, wait);
  }
}

// Refused before the meshes are prepared for the edit: a request that
// does not run leaves constrained meshes attached.
bool twToolMeshPlane::StartTopologyEdit(int taskId, twTaskData* record)
{
  if (app_->IsBusy()) {
    record->Release();
    return false;
  }
  DataBaseMgr()->PrepareTopologyChange(-1);
  return StartInBackground(taskId, record);
}

// Deletion on one side of the plane, in the background.  Any other delete
// runs nowhere while the plane tool is current.
bool twToolMeshPlane::RequestDelete(twTaskData* request)
{
  using namespace mesh_plane_tool;
  if (!request || !HasSelectedMeshes())
    return false;
  twPlane3f plane;
  if (!ReadCurrentPlane(plane))
    return false;
  // Deleting by the widget's plane is a cut by it: only while it is seen.
  const bool atWidget = request->opCode == kDeleteAboveWidget || request->opCode == kDeleteBelowWidget;
  if (atWidget && !IsPlaneShown())
    return false;
  auto* record = Typed<twTaskDataDeleteMesh>(NewTaskCopy(kTaskDelete, request));
  if (!record)
    return false;
  if (record->opCode == kDeleteAboveWidget || record->opCode == kDeleteBelowWidget) {
    record->opCode = record->opCode == kDeleteAboveWidget ? kDeleteAbovePlane : kDeleteBelowPlane;
    record->plane = plane;
  }
  if (record->opCode != kDeleteAbovePlane && record->opCode != kDeleteBelowPlane) {
    record->Release();
    return false;
  }
  HideWidget();
  return StartTopologyEdit(kTaskDelete, record);
}

bool twToolMeshPlane::RequestPlaneSculpt(twTaskData* request, bool wait)
{
  using namespace mesh_plane_tool;
  if (!request)
    return false;
  const bool asBuilt = PassesSculptAsBuilt(request);
  twPlane3f plane;
  if (!asBuilt && !ReadCurrentPlane(plane))
    return false;
  auto* record = Typed<twTaskDataPlaneSculptMesh>(NewTaskCopy(kTaskPlaneSculpt, request));
  if (!record)
    return false;
  if (!asBuilt) {
    record->opCode = kHoleProjection;
    record->projectionPlane = plane;
  }
  const bool ok = app_->GetTaskMgr()->RunTask(kTaskPlaneSculpt, record);
  if (wait)
    Redraw(twRedrawView::kAllNow);
  record->Release();
  return ok;
}

bool twToolMeshPlane::RequestCopy(twTaskData* request)
{
  using namespace mesh_plane_tool;
  if (!request || !HasSelectedMeshes() || !GetWidgetData())
    return false;
  twTaskData* record = NewTaskCopy(kTaskCopy, request);
  if (!record)
    return false;
  const int op = record->opCode;
  if (op < kCopyFirst || op > kCopyLast || op == kCopyNotByPlane) {
    record->Release();
    return false;
  }
  HideWidget();
  return StartTopologyEdit(kTaskCopy, record);
}

bool twToolMeshPlane::RequestPlaneCut(twTaskData* request)
{
  using namespace mesh_plane_tool;
  if (!request)
    return false;
  twPlane3f plane;
  // A cut at the widget is a cut by the plane the user sees: none while
  // the widget is off the screen, whatever plane an earlier placing left.
  if (request->opCode == kCutAtWidget && (!IsPlaneShown() || !ReadCurrentPlane(plane)))
    return false;
  auto* record = Typed<twTaskDataPlaneCutMesh>(NewTaskCopy(kTaskPlaneCut, request));
  if (!record)
    return false;
  if (record->opCode == kCutAtWidget) {
    record->opCode = kCutWithPlane;
    record->plane = CoveringTheMeshes(plane);
  }
  if (!record->fineCut) {
    HideWidget();
    HideWidgetObjects();
  }
  return StartTopologyEdit(kTaskPlaneCut, record);
}

// The cut task splits only the faces with a corner inside the plane's
// rectangle, while it deletes every face wholly past the plane: a
// rectangle smaller than the model (it is fitted to the box of the
// selection, and turns with the plane) would leave faces reaching past a
// cut.  The plane the view clips by has no edges, and the cut follows it:
// the rectangle is widened over every mesh the cut walks.
twPlane3f twToolMeshPlane::CoveringTheMeshes(const twPlane3f& plane)
{
  twPlane3f covering = plane;
  const twBox3f box = DataBaseMgr()->GetBoundingBoxEx(mesh_plane_tool::kVisibleMeshesBox, twTypeCode::kMeshes, 0, 0);
  if (box.IsEmpty())
    return covering;
  for (int corner = 0; corner < 8; ++corner) {
    const twVec3f p((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                    (corner & 4) ? box.max.z : box.min.z);
    const twVec2f c = plane.GetPlaneCoords(p);
    covering.umin = std::min(covering.umin, c.x);
    covering.umax = std::max(covering.umax, c.x);
    covering.vmin = std::min(covering.vmin, c.y);
    covering.vmax = std::max(covering.vmax, c.y);
  }
  // Past float rounding of the corners' coordinates.
  const float margin = 1e-3f * std::max({1.0f, covering.umax - covering.umin, covering.vmax - covering.vmin});
  covering.umin -= margin;
  covering.umax += margin;
  covering.vmin -= margin;
  covering.vmax += margin;
  return covering;
}

bool twToolMeshPlane::RequestOrient(twTaskData* request, bool wait)
{
  using namespace mesh_plane_tool;
  auto* record = dynamic_cast<twTaskDataOrientByPlane*>(request);
  const int id = CurrentPlaneId();
  twAnalyticPlane* current = ExistingPlane(id);
  if (!record || !current)
    return false;
  current->GetPlane3f(record->plane);
  const bool ok = app_->GetTaskMgr()->RunTask(kTaskOrient, record);
  // The task moved the plane with the meshes.
  if (ok)
    if (twAnalyticPlane* moved = ExistingPlane(id))
      moved->SetPlane3f(record->plane);
  AnalyticMgr()->SetPlaneActive(id, true);
  update_on_exit_ = true;
  app_->GetDisplayMgr()->InvalidateCameras(-1);
  InvalidateMeshTextures(1);
  if (wait)
    Redraw(kRedrawAllAndObjects);
  return ok;
}

bool twToolMeshPlane::RequestSectionCurve(twTaskData* request, bool wait)
{
  using namespace mesh_plane_tool;
  if (!request)
    return false;
  twPlane3f plane;
  if (request->opCode == kSectionAtWidget && !ReadCurrentPlane(plane))
    return false;
  auto* record = Typed<twTaskDataPlaneSectionCurve>(NewTaskCopy(kTaskSectionCurve, request));
  if (!record)
    return false;
  if (record->opCode == kSectionAtWidget) {
    // One section at the plane, limited to its rectangle.
    record->scope = 1;
    record->opCode = kSectionSeries;
    record->limitToRectangle = true;
    record->plane = plane;
  }
  twTaskMgr* tasks = app_->GetTaskMgr();
  const bool ok = tasks->RunTask(kTaskSectionCurve, record);
  tasks->CopyTaskData(kTaskSectionCurve, record, request);
  if (wait) {
    ResetOverlayState();
    Redraw(twRedrawView::kAllNow);
  }
  record->Release();
  return ok;
}

bool twToolMeshPlane::RequestPlaneEdit(twTaskData* request, bool wait)
{
  using namespace mesh_plane_tool;
  auto* edit = dynamic_cast<twTaskDataPlaneWidgetEditor*>(request);
  if (!edit)
    return false;
  edit->planeFlag = planeIdFlag;
  const int op = edit->opCode;
  bool answer = false;
  if (op == kEditFit || op == kEditUserPlane) {
    if (IsWidgetShown()) {
      const twBox3f box = DataBaseMgr()->GetBoundingBox(kSelectedBox, 0);
      OnSelectionBoxShown();
      FitWidgetToBox(box, 1);
      answer = true;
    }
  } else if (op >= kEditFirstStep && op <= kEditLastStep) {
    // Flipping, moving, turning or sizing a plane nobody sees would make
    // one (the editor builds a default plane where none is) or change one
    // left from earlier, and the view would clip by it unseen.
    if (IsPrimitiveShown()) {
      answer = app_->GetTaskMgr()->RunTask(kTaskPlaneEditor, edit);
      Refresh(true);
    }
  } else if (op == kEditSculpt) {
    twPlane3f plane;
    if (IsWidgetShown() && ReadCurrentPlane(plane) && !app_->IsBusy()) {
      auto* sculpt = twNewTaskRecord<twTaskDataSculptMesh>(app_->GetTaskMgr(), kTaskSculpt);
      if (sculpt) {
        sculpt->direction = kSculptPlaneDisplacement;
        sculpt->scope = kSculptSelectedMeshes;
        sculpt->plane = plane;
        sculpt->planeAmount = edit->extendDistance;
        update_on_exit_ = true;
        answer = StartInBackground(kTaskSculpt, sculpt);
      }
    }
  } else if (op == kEditKeepPlane) {
    twPlane3d plane;
    twAnalyticSurfaceMgr* analytics = AnalyticMgr();
    if (IsWidgetShown() && analytics && ReadCurrentPlane(plane))
      if (twAnalyticPlane* kept = analytics->GetPlane(kKeptPlane)) {
        kept->SetPlane3d(plane);
        answer = true;
      }
  }
  if (wait)
    Redraw(twRedrawView::kAllQueued);
  return answer;
}

bool twToolMeshPlane::OnTaskDone(int taskId, twTaskData* data, int state)
{
  using namespace mesh_plane_tool;
  switch (taskId) {
  case kTaskDelete:
  case kTaskSculpt:
  case kTaskCopy:
  case kTaskPlaneCut:
    break;
  default:
    return twToolMeshManipulator::OnTaskDone(taskId, data, state);
  }
  if (!data)
    return false;
  // The tool manager hands the end of a run over only while no other run
  // is changing the meshes, so they can be packed here.
  if (taskId == kTaskDelete)
    twToolMeshManipulator::ButtonDownMiddle(twVec2f{0.0f, 0.0f});
  if (taskId != kTaskSculpt)
    DataBaseMgr()->PackMeshes(-1);
  InvalidateMeshTextures(1);
  Redraw(twRedrawView::kAllQueued);
  data->Release();
  return true;
}

// --- The layer task, as the projections filter it ------------------------------------------------

bool twToolMeshPlane::FilterLayerRequest(twTaskData* data, bool wait, const LayerRequestRules& rules, bool& pending)
{
  // The task's drop (2) and close (7) values.
  constexpr int kDrop = 2;
  constexpr int kClose = 7;
  const int taskId = twTaskDataPVLAttribute::kTaskId;
  update_on_exit_ = false;
  auto* layer = dynamic_cast<twTaskDataPVLAttribute*>(data);
  if (!layer)
    return false;
  twProjectionImageLayers images(app_);
  bool ran = false, ok = false;
  if (layer->value == kDrop) {
    pending = false;
    if (rules.dropRuns && images.AnySelected()) {
      ok = app_->GetTaskMgr()->RunTask(taskId, layer);
      ran = true;
      images.ClearSelection();
      if (twSurfaceMgr* meshes = SurfaceMgr())
        meshes->ClearSelection();
      if (twWidgetData* widget = GetWidgetData())
        widget->shown = false;
    }
  } else {
    if (layer->value == kClose) {
      layer->value = rules.closeValue;
      if (rules.closeEndsPending)
        pending = false;
    }
    ok = app_->GetTaskMgr()->RunTask(taskId, layer);
    ran = true;
  }
  if (wait)
    Redraw(twRedrawView::kAllQueued);
  return ran && ok;
}
