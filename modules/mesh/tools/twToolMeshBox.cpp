// twToolMeshBox: the box fit, the box widget's drawing set-up and the task
// filter of the box tool.

#include "twToolMeshBox.h"

#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twMeshToolRenderLists.h"
#include "twPlane3d.h"
#include "twPlane3f.h"
#include "twShaderDataClearColor.h"
#include "twShaderDataTriMeshIndex.h"
#include "twShaderDataTriMeshVisible.h"
#include "twSurfaceMgr.h"
#include "twTaskDataBoxWidgetEditor.h"
#include "twTaskDataPlaneCutMesh.h"
#include "twTaskDataPlaneWidgetEditor.h"
#include "twTaskDataSculptMesh.h"
#include "twTaskDataTriangleInfo.h"
#include "twTaskMgr.h"
#include "twWidget.h"
#include "twWidgetData.h"

// Named: the sources of the module share unity batches.
namespace mesh_box_tool {

constexpr int kTaskDelete = 0x200B;
constexpr int kTaskSculpt = 0x200D;
constexpr int kTaskPlaneSculpt = 0x200E;
constexpr int kTaskCopy = 0x2014;
constexpr int kTaskPlaneCut = 0x2017;
constexpr int kTaskSectionCurve = 0x5001;
constexpr int kTaskPlaneEdit = 0xE003;
// Copy operations that run in the background (24 does not).
constexpr int kFirstBackgroundCopy = 16;
constexpr int kLastBackgroundCopy = 26;
constexpr int kCopyNotInBackground = 24;
// The cut at the widget's plane, and the plain cut it becomes.
constexpr int kCutAtWidget = 1;
constexpr int kCutWithPlane = 0;
// Box editor operations a fit keeps; any other becomes the store (0).
constexpr int kStoreBox = 0;
constexpr int kKeptFitOperation = 3;
// Plane editor operations.
constexpr int kEditFit = 0;
constexpr int kEditUserPlane = 1;
constexpr int kEditFirstDirect = 2;
constexpr int kEditLastDirect = 6;
constexpr int kEditSculpt = 8;
constexpr int kEditCopyPlane = 9;
// The plane displacement of the sculpt task, on the selected meshes.
constexpr int kSculptSelectedMeshes = 1;
constexpr int kSculptPlaneDisplacement = 8;
// The analytic plane that a plane editor request of operation 9 fills.
constexpr int kCopiedPlaneId = 0x110000;
// twShaderDataClearColor: colour only, the depth of the frame kept.
constexpr int kClearColourOnly = 1;
constexpr int kPlainStyle = 0;
// The texture layer of the meshes.
constexpr int kMeshTextures = 1;
// The selection's box for the plane editor's fits: every selected object,
// world frame.
constexpr int kSelectedObjects = 1;
constexpr int kWorldFrame = 0;

}  // namespace mesh_box_tool

twToolMeshBox::twToolMeshBox(int objectKind)
    : twToolMeshManipulator(objectKind), boxIdFlag(twPrimitiveWidgetRecord::kBoxIdFlag)
{
  refitOnSync = true;
}

// boxEditorRecord is the task module's default record, which lives as long
// as that module: the reference taken keeps it from being freed by a
// requester's release and is not given back here.
twToolMeshBox::~twToolMeshBox() = default;

// --- Life cycle ---------------------------------------------------------------------------------

// The record comes first: the manipulator's Enter fits the widget, and
// that fit stores the box through it.
bool twToolMeshBox::Enter(bool sameGroup)
{
  if (!boxEditorRecord) {
    twTaskData* defaults = app_->GetTaskMgr()->GetDefaultTaskData(twTaskDataBoxWidgetEditor::kTaskId);
    boxEditorRecord = dynamic_cast<twTaskDataBoxWidgetEditor*>(defaults);
    if (boxEditorRecord)
      boxEditorRecord->AddRef();
  }
  return twToolMeshManipulator::Enter(sameGroup);
}

void twToolMeshBox::OnMouseWheel(int, twVec2f)
{
  if (IsWidgetShown())
    Refresh(false);
}

int twToolMeshBox::OnCommand(int command, int action)
{
  return IsWidgetShown() ? twToolMeshManipulator::OnCommand(command, action) : 0;
}

// --- The widget ---------------------------------------------------------------------------------

void twToolMeshBox::BeforeBuildMainList() { widgetRecord_.BeforeBuildMainList(widget_id_, extraMainRecord); }

void twToolMeshBox::OnSelectionBoxShown()
{
  if (twWidgetData* data = GetWidgetData())
    data->placed = false;
}

void twToolMeshBox::FitWidgetToBox(const twBox3f& box, int refit)
{
  // An empty box (nothing selected) has nothing to fit to; the stored box
  // stays as it is.
  if (box.IsEmpty())
    return;
  twAnalyticSurfaceMgr* analytics = AnalyticMgr();
  twWidget* widget = GetWidget();
  twWidgetData* data = GetWidgetData();
  if (!analytics || !widget || !data)
    return;
  const int id = BoxId();
  if ((!analytics->HasBox(id) || refit) && boxEditorRecord) {
    boxEditorRecord->boxFlag = boxIdFlag;
    widget->GetPosition(&boxEditorRecord->position);
    boxEditorRecord->box = twBox3d(twVec3d(box.min), twVec3d(box.max));
    if (boxEditorRecord->opCode != mesh_box_tool::kStoreBox &&
        boxEditorRecord->opCode != mesh_box_tool::kKeptFitOperation)
      boxEditorRecord->opCode = mesh_box_tool::kStoreBox;
    app_->GetTaskMgr()->RunTask(twTaskDataBoxWidgetEditor::kTaskId, boxEditorRecord);
  }
  data->placed = true;
  widgetRecord_.ShowFitted(lists);
}

void twToolMeshBox::HideWidgetObjects()
{
  if (lists.meshIndex)
    lists.meshIndex->enabled = true;
  if (lists.meshVisible)
    lists.meshVisible->renderStyle = mesh_box_tool::kPlainStyle;
  if (lists.clearBackground)
    lists.clearBackground->clearMode = mesh_box_tool::kClearColourOnly;
}

void twToolMeshBox::GetWidgetTransform(twXformf& out) { out = twXformf(); }

bool twToolMeshBox::FinishWidgetEdit(float, float)
{
  if (twWidgetData* data = GetWidgetData())
    data->placed = false;
  return false;
}

// The pick pass is left out while the box moves: no mesh changed.
void twToolMeshBox::Refresh(bool allViews)
{
  if (lists.meshIndex)
    lists.meshIndex->enabled = false;
  twDisplayMgr* display = app_->GetDisplayMgr();
  display->Redraw(allViews ? twRedrawView::kAllNow : display->GetActiveView());
  if (lists.meshIndex)
    lists.meshIndex->enabled = true;
}

int twToolMeshBox::DoubleClickLeft(twVec2f pos)
{
  if (!IsWidgetShown())
    return 0;
  twTaskDataTriangleInfo pick;
  pick.x = pos.x;
  pick.y = pos.y;
  if (!app_->GetTaskMgr()->RunTask(twTaskDataTriangleInfo::kTaskId, &pick))
    return 0;
  // Stored again as it is, so that whatever follows the box store sees it
  // anew; an id without a box gets none (an empty one would stop the next
  // fit from storing the real box).
  if (twAnalyticSurfaceMgr* analytics = AnalyticMgr()) {
    const int id = BoxId();
    if (analytics->HasBox(id))
      analytics->SetBox(id, analytics->GetBox(id));
  }
  Refresh(true);
  return 1;
}

// --- Helpers ------------------------------------------------------------------------------------

twAnalyticSurfaceMgr* twToolMeshBox::AnalyticMgr() { return DataBaseMgr()->GetAnalyticSurfaceMgr(); }

int twToolMeshBox::BoxId() { return app_->GetLongFlag(boxIdFlag); }

bool twToolMeshBox::IsWidgetShown()
{
  twWidgetData* data = GetWidgetData();
  return data && data->shown;
}

void twToolMeshBox::HideWidget()
{
  twWidgetData* data = GetWidgetData();
  if (!data)
    return;
  OnWidgetDragEnding();
  data->shown = false;
  GetWidget()->EndDrag();
  OnWidgetDragEnded();
}

bool twToolMeshBox::StartInBackground(int taskId, twTaskData* record)
{
  if (app_->GetTaskMgr()->RunTaskInBackground(tool_id_, taskId, record) < 0) {
    record->Release();
    return false;
  }
  return true;
}

// --- Task requests ------------------------------------------------------------------------------

bool twToolMeshBox::OnTaskRequest(int taskId, twTaskData* data, bool wait)
{
  if (data)
    data->targetKind = object_kind_;
  switch (taskId) {
  case mesh_box_tool::kTaskDelete:
  case mesh_box_tool::kTaskPlaneSculpt:
  case mesh_box_tool::kTaskSectionCurve:
    // The box has no plane to delete, sculpt or section by: refused.
    return false;
  case mesh_box_tool::kTaskCopy: return RequestCopy(data);
  case mesh_box_tool::kTaskPlaneCut: return RequestPlaneCut(data);
  case mesh_box_tool::kTaskPlaneEdit: return RequestPlaneEdit(data, wait);
  default: return twToolMeshManipulator::OnTaskRequest(taskId, data, wait);
  }
}

// True only when the copy was started.
bool twToolMeshBox::RequestCopy(twTaskData* request)
{
  if (!request || !HasSelectedMeshes() || !GetWidgetData())
    return false;
  twTaskData* record = NewTaskCopy(mesh_box_tool::kTaskCopy, request);
  if (!record)
    return false;
  HideWidget();
  const int op = record->opCode;
  const bool inBackground = op >= mesh_box_tool::kFirstBackgroundCopy && op <= mesh_box_tool::kLastBackgroundCopy &&
                            op != mesh_box_tool::kCopyNotInBackground;
  // Busy is asked first: a refused copy leaves what depends on the meshes
  // as it was.
  if (!inBackground || app_->IsBusy()) {
    record->Release();
    return false;
  }
  DataBaseMgr()->PrepareTopologyChange(-1);
  return StartInBackground(mesh_box_tool::kTaskCopy, record);
}

bool twToolMeshBox::RequestPlaneCut(twTaskData* request)
{
  if (!request)
    return false;
  twTaskData* made = NewTaskCopy(mesh_box_tool::kTaskPlaneCut, request);
  auto* record = dynamic_cast<twTaskDataPlaneCutMesh*>(made);
  if (!record) {
    if (made)
      made->Release();
    return false;
  }
  if (record->opCode == mesh_box_tool::kCutAtWidget) {
    // The cut at the widget takes the plane stored at the box's id; an id
    // without one has no plane to cut by (reading it would make one).
    twAnalyticSurfaceMgr* analytics = AnalyticMgr();
    const int id = BoxId();
    if (!analytics || !analytics->IsPlane(id)) {
      record->Release();
      return false;
    }
    twPlane3f plane;
    analytics->GetPlane(id)->GetPlane3f(plane);
    record->plane = plane;
    record->opCode = mesh_box_tool::kCutWithPlane;
  }
  if (!record->fineCut) {
    HideWidget();
    HideWidgetObjects();
  }
  if (app_->IsBusy()) {
    record->Release();
    return false;
  }
  DataBaseMgr()->PrepareTopologyChange(-1);
  return StartInBackground(mesh_box_tool::kTaskPlaneCut, record);
}

bool twToolMeshBox::RequestPlaneEdit(twTaskData* request, bool wait)
{
  auto* edit = dynamic_cast<twTaskDataPlaneWidgetEditor*>(request);
  if (!edit)
    return false;
  edit->planeFlag = boxIdFlag;
  twAnalyticSurfaceMgr* analytics = AnalyticMgr();
  const int id = BoxId();
  // Operations 2 to 6, 8 and 9 act on a plane stored at the box's id; the
  // manager's getter would make one there, so without one they do nothing.
  const bool hasPlane = analytics && analytics->IsPlane(id);
  const int op = edit->opCode;
  bool answer = false;
  if (op == mesh_box_tool::kEditFit || op == mesh_box_tool::kEditUserPlane) {
    if (IsWidgetShown()) {
      const twBox3f box = DataBaseMgr()->GetBoundingBox(mesh_box_tool::kSelectedObjects, mesh_box_tool::kWorldFrame);
      if (!box.IsEmpty()) {
        OnSelectionBoxShown();
        FitWidgetToBox(box, 1);
        answer = true;
      }
    }
  } else if (op >= mesh_box_tool::kEditFirstDirect && op <= mesh_box_tool::kEditLastDirect) {
    if (hasPlane) {
      answer = app_->GetTaskMgr()->RunTask(mesh_box_tool::kTaskPlaneEdit, edit);
      Refresh(true);
    }
  } else if (op == mesh_box_tool::kEditSculpt) {
    if (hasPlane && IsWidgetShown()) {
      twTaskData* made = app_->GetTaskMgr()->CreateTaskData(mesh_box_tool::kTaskSculpt);
      if (made)
        made->AddRef();
      auto* sculpt = dynamic_cast<twTaskDataSculptMesh*>(made);
      if (!sculpt) {
        if (made)
          made->Release();
      } else {
        sculpt->targetKind = object_kind_;
        sculpt->direction = mesh_box_tool::kSculptPlaneDisplacement;
        sculpt->scope = mesh_box_tool::kSculptSelectedMeshes;
        analytics->GetPlane(id)->GetPlane3f(sculpt->plane);
        sculpt->planeAmount = edit->extendDistance;
        update_on_exit_ = true;
        if (app_->IsBusy())
          sculpt->Release();
        else
          answer = StartInBackground(mesh_box_tool::kTaskSculpt, sculpt);
      }
    }
  } else if (op == mesh_box_tool::kEditCopyPlane) {
    if (hasPlane && IsWidgetShown()) {
      twPlane3d plane;
      analytics->GetPlane(id)->GetPlane3d(plane);
      if (twAnalyticPlane* copy = analytics->GetPlane(mesh_box_tool::kCopiedPlaneId)) {
        copy->SetPlane3d(plane);
        answer = true;
      }
    }
  }
  if (wait)
    Redraw(twRedrawView::kAllQueued);
  return answer;
}

bool twToolMeshBox::OnTaskDone(int taskId, twTaskData* data, int state)
{
  switch (taskId) {
  case mesh_box_tool::kTaskDelete:
  case mesh_box_tool::kTaskSculpt:
  case mesh_box_tool::kTaskCopy:
  case mesh_box_tool::kTaskPlaneCut: break;
  default: return twToolMeshManipulator::OnTaskDone(taskId, data, state);
  }
  if (!data)
    return false;
  if (taskId == mesh_box_tool::kTaskDelete)
    ButtonDownMiddle(twVec2f(0.0f, 0.0f));
  if (taskId != mesh_box_tool::kTaskSculpt)
    DataBaseMgr()->PackMeshes(-1);
  InvalidateMeshTextures(mesh_box_tool::kMeshTextures);
  Redraw(twRedrawView::kAllQueued);
  data->Release();
  return true;
}
