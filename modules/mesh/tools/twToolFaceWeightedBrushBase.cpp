#include "twToolFaceWeightedBrushBase.h"

#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twBezier2D.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twNewTaskRecord.h"
#include "twScreenBoxWidgetData.h"
#include "twShaderDataFrameSetup.h"
#include "twShaderDataFrameSwap.h"
#include "twShaderDataPlaneWidget.h"
#include "twShaderDataScreenBoxWidget.h"
#include "twShaderDataTriMeshIndex.h"
#include "twSurfaceMgr.h"
#include "twTaskDataAnalyticsSculptMesh.h"
#include "twTaskDataMeshSelection.h"
#include "twTaskDataSmoothMesh.h"
#include "twTaskMgr.h"
#include "twToolMgr.h"
#include "twWidget.h"
#include "twVirtualKeys.h"
#include "twWidgetData.h"

#include <cmath>

namespace face_weighted_brush {

constexpr int kFlagCursorKind = 0x22002;  // long
constexpr int kFlagAnalyticId = 0x27000;  // long
constexpr int kCursorPlain = 0;
constexpr int kCursorHandle = 2;

// Operation codes of the selection task and its gesture parameters.
constexpr int kOpAddFaces = 6;
constexpr int kCollectWeighted = 2;
constexpr int kCollectLowering = 4;

// Operations of the analytic sculpt.
constexpr int kFitToBasePlaneWeighted = 1;
constexpr int kFitToPlaneKeepingCoordinates = 4;
constexpr int kFollowPlaneWeighted = 6;

// The pick-number mode of the mesh index record for one frame after the
// vertices moved.
constexpr int kIndexThroughSelection = 1;

// The value the frame swap captures view picture 5 with.
constexpr int kCaptureValue = 0xFFFFFF;

// Falls off linearly with the distance from the centre: entry i lies at
// squared relative distance i / (n - 1).
void FillLinear(std::vector<float>& table)
{
  const int n = static_cast<int>(table.size());
  for (int i = 0; i < n; ++i)
    table[i] = n > 1 ? static_cast<float>(1.0 - std::sqrt(static_cast<double>(i) / (n - 1))) : 1.0f;
}

}  // namespace face_weighted_brush


twToolFaceWeightedBrushBase::twToolFaceWeightedBrushBase(int objectKind, int brushKind)
    : twToolFaceBrush(objectKind, brushKind)
{
  // Until a profile has been tabulated the brush falls off linearly; a
  // weighted request without a full table would be refused.
  falloffTable.assign(kTableSize, 0.0f);
  face_weighted_brush::FillLinear(falloffTable);
}

// The profile list goes before its records, so that no frame drawn later
// can reach them.
twToolFaceWeightedBrushBase::~twToolFaceWeightedBrushBase()
{
  if (profileList_ != -1 && app_)
    if (twDisplayMgr* display = app_->GetDisplayMgr())
      display->ClearPass(profileList_);
}

twWidget* twToolFaceWeightedBrushBase::ScreenBoxWidget()
{
  twToolMgr* tools = app_ ? app_->GetToolMgr() : nullptr;
  return tools ? tools->GetWidget(kScreenBoxWidgetId) : nullptr;
}

twScreenBoxWidgetData* twToolFaceWeightedBrushBase::ScreenBoxData()
{
  twWidget* widget = ScreenBoxWidget();
  return widget ? dynamic_cast<twScreenBoxWidgetData*>(widget->GetWidgetData()) : nullptr;
}

void twToolFaceWeightedBrushBase::SetScreenBoxShown(bool on)
{
  if (screenBoxRecord)
    screenBoxRecord->enabled = on;
}

// --- Life cycle ---------------------------------------------------------------------------------

bool twToolFaceWeightedBrushBase::Enter(bool sameGroup)
{
  BuildProfileList();
  const bool answer = twToolFaceBrush::Enter(sameGroup);
  app_->SetLongFlag(face_weighted_brush::kFlagAnalyticId, kWidgetPlaneId, true);
  // Plain strokes collect weights from the fall-off table.  Ctrl strokes
  // add faces too but raise no weight: the sphere brush lowers the weights
  // under it, the circle brush takes the picked face alone.
  selectOp1 = face_weighted_brush::kOpAddFaces;
  selectOp3 = face_weighted_brush::kOpAddFaces;
  brushMode1 = face_weighted_brush::kCollectLowering;
  brushMode2 = face_weighted_brush::kCollectWeighted;
  SetScreenBoxShown(true);
  // The plane widget starts off, and is not drawn while it is.
  if (twWidgetData* widget = GetWidgetData())
    widget->shown = false;
  if (planeWidgetRecord)
    planeWidgetRecord->enabled = false;
  return answer;
}

// Leaving or suspending the tool in the middle of a profile edit ends the
// edit as a release would, so the table matches the curve the widget keeps
// and the widget is not left dragging.
void twToolFaceWeightedBrushBase::EndOpenProfileEdit()
{
  if (!profileEditing_)
    return;
  profileEditing_ = false;
  if (twWidget* widget = ScreenBoxWidget())
    widget->EndDrag();
  UpdateFalloffProfile();
}

// A stroke still open when the tool is suspended or left ends as its
// release would end it: a brush that keeps no weights lets go of the
// faces it brushed before the stroke's own end, so they do not stay
// selected (a face tool entered next keeps the selection).
void twToolFaceWeightedBrushBase::EndOpenBrushStroke()
{
  if (IsStrokeOpen() && !keepWeights)
    RunSelection(clearOp);
  EndOpenStroke();
}

void twToolFaceWeightedBrushBase::Suspend()
{
  EndOpenProfileEdit();
  EndOpenBrushStroke();
  twToolFaceBrush::Suspend();
}

void twToolFaceWeightedBrushBase::Exit(bool sameGroup)
{
  EndOpenProfileEdit();
  EndOpenBrushStroke();
  if (twDataBaseMgr* database = app_->GetDataBaseMgr())
    if (twSurfaceMgr* surfaces = database->GetSurfaceMgr())
      surfaces->SetTraversalFilter(true, true, false);
  if (smoothData)
    smoothData->useBackup = false;
  SetScreenBoxShown(false);
  twToolFaceBrush::Exit(sameGroup);
}

void twToolFaceWeightedBrushBase::BuildProfileList()
{
  if (profileList_ != -1)
    return;
  CreateScreenBoxRecord();
  twDisplayMgr* display = app_->GetDisplayMgr();
  if (!display)
    return;
  profileFrameSetup_ = std::make_unique<twShaderDataFrameSetup>();
  profileFrameSetup_->useImage = false;
  profileFrameSetup_->imageLayer = 0;
  profileFrameSwap_ = std::make_unique<twShaderDataFrameSwap>();
  profileFrameSwap_->swapBuffers = true;
  profileFrameSwap_->useImage = false;
  twPassList list;
  list.push_back(profileFrameSetup_.get());
  if (screenBoxRecord)
    list.push_back(screenBoxRecord.get());
  list.push_back(profileFrameSwap_.get());
  profileList_ = display->NewPassId();
  display->SetPassList(profileList_, &list);
}

// --- Pointer ------------------------------------------------------------------------------------

void twToolFaceWeightedBrushBase::OnMoveInMode(float x, float y)
{
  if (mode == 2 || mode == 3) {
    int part = 12;
    twWidget* widget = ScreenBoxWidget();
    if (widget && widget->Pick(x, y, &part)) {
      app_->SetLongFlag(face_weighted_brush::kFlagCursorKind, face_weighted_brush::kCursorHandle, true);
      return;
    }
    app_->SetLongFlag(face_weighted_brush::kFlagCursorKind, face_weighted_brush::kCursorPlain, true);
  }
  twToolFaceBrush::OnMoveInMode(x, y);
}

int twToolFaceWeightedBrushBase::ButtonDownLeft(twVec2f pos)
{
  twWidget* widget = ScreenBoxWidget();
  if (widget && widget->BeginDrag(pos.x, pos.y)) {
    BeginProfileEdit();
    return 0;
  }
  return twToolFaceBrush::ButtonDownLeft(pos);
}

int twToolFaceWeightedBrushBase::DragLeft(twVec2f pos)
{
  if (profileEditing_) {
    StepProfileEdit(pos.x, pos.y);
    return 0;
  }
  SetScreenBoxShown(true);
  return twToolFaceBrush::DragLeft(pos);
}

int twToolFaceWeightedBrushBase::ButtonUpLeft(twVec2f pos)
{
  if (profileEditing_) {
    EndProfileEdit();
    return 0;
  }
  if (!keepWeights)
    RunSelection(clearOp);
  SetScreenBoxShown(true);
  return twToolFaceBrush::ButtonUpLeft(pos);
}

// --- Profile edit -------------------------------------------------------------------------------

// The scene without the box goes into view picture 5 of the active view
// once; the drag steps draw only that picture under the box.
void twToolFaceWeightedBrushBase::BeginProfileEdit()
{
  profileEditing_ = true;
  SetScreenBoxShown(false);
  if (lists.frameSwap) {
    lists.frameSwap->swapBuffers = false;
    lists.frameSwap->useImage = true;
    lists.frameSwap->imageLayer = kProfileImageLayer;
    lists.frameSwap->imageArg = face_weighted_brush::kCaptureValue;
  }
  SetRedrawMode(lists.mainList);
  RedrawActiveView();
  SetScreenBoxShown(true);
  if (lists.frameSwap) {
    lists.frameSwap->swapBuffers = true;
    lists.frameSwap->useImage = false;
  }
}

void twToolFaceWeightedBrushBase::StepProfileEdit(float x, float y)
{
  if (twWidget* widget = ScreenBoxWidget())
    widget->Drag(x, y);
  if (profileFrameSetup_) {
    profileFrameSetup_->useImage = true;
    profileFrameSetup_->imageLayer = kProfileImageLayer;
  }
  SetScreenBoxShown(true);
  if (profileList_ == -1)
    return;
  SetRedrawMode(profileList_);
  RedrawActiveView();
}

// -1 would redraw every view: without an active view nothing is drawn.
void twToolFaceWeightedBrushBase::RedrawActiveView()
{
  twDisplayMgr* display = app_->GetDisplayMgr();
  const int view = display ? display->GetActiveView() : -1;
  if (view >= 0)
    Redraw(view);
}

void twToolFaceWeightedBrushBase::EndProfileEdit()
{
  profileEditing_ = false;
  if (twWidget* widget = ScreenBoxWidget())
    widget->EndDrag();
  UpdateFalloffProfile();
  SetScreenBoxShown(true);
  SetRedrawMode(lists.mainList);
  Redraw(twRedrawView::kAllNow);
}

// --- Fall-off table -----------------------------------------------------------------------------

bool twToolFaceWeightedBrushBase::TabulateInto(const twBezier2D& curve)
{
  if (curve.Keys().size() < 2)
    return false;
  std::vector<float> table(kTableSize);
  if (!curve.Tabulate(1, kTableSize, table.data()))
    return false;
  falloffTable = std::move(table);
  return true;
}

void twToolFaceWeightedBrushBase::HandTableToSelection()
{
  if (selectionData)
    selectionData->weightProfile = falloffTable;
}

void twToolFaceWeightedBrushBase::BuildFalloffTable()
{
  if (twScreenBoxWidgetData* box = ScreenBoxData())
    TabulateInto(box->profile);
  HandTableToSelection();
}

void twToolFaceWeightedBrushBase::UpdateFalloffProfile()
{
  twScreenBoxWidgetData* box = ScreenBoxData();
  if (box && box->profile.Keys().size() >= 2) {
    const std::vector<twBezierKey>& keys = box->profile.Keys();
    const twBezierKey& first = keys.front();
    // The profile starts at the box's left edge on its top: (x0, y1).
    const float x0 = box->box[0], y1 = box->box[3];
    if (first.x == x0 && first.y == y1) {
      TabulateInto(box->profile);
    } else {
      // A first key moved off the corner: a flat lead-in from the box's
      // left edge at the key's height, joined smoothly into the curve.
      const float m = (first.x - x0) / 2.0f + x0;
      twBezier2D lead;
      lead.AddKey({x0, first.y, x0, first.y, m, first.y, 1});
      twBezierKey moved = first;
      moved.in_x = m;
      moved.in_y = first.y;
      lead.AddKey(moved);
      for (size_t k = 1; k < keys.size(); ++k)
        lead.AddKey(keys[k]);
      TabulateInto(lead);
    }
  }
  HandTableToSelection();
}

// --- Plane operations ---------------------------------------------------------------------------

bool twToolFaceWeightedBrushBase::RunPlaneSculpt(int operation, bool withWidgetPlane)
{
  twTaskMgr* tasks = app_->GetTaskMgr();
  auto* record = twNewTaskRecord<twTaskDataAnalyticsSculptMesh>(tasks, twTaskDataAnalyticsSculptMesh::kTaskId);
  if (!record)
    return false;
  record->opCode = operation;
  record->targetKind = object_kind_;
  if (withWidgetPlane) {
    twDataBaseMgr* database = app_->GetDataBaseMgr();
    twAnalyticSurfaceMgr* analytics = database ? database->GetAnalyticSurfaceMgr() : nullptr;
    // The manager makes the plane with its defaults when none has the id.
    const int id = app_->GetLongFlag(face_weighted_brush::kFlagAnalyticId);
    if (twAnalyticPlane* plane = analytics ? analytics->GetPlane(id) : nullptr)
      plane->GetPlane3f(record->plane);
  }
  const bool ran = tasks->RunTask(twTaskDataAnalyticsSculptMesh::kTaskId, record);
  record->Release();
  update_on_exit_ = true;
  InvalidateMeshTextures(kAllTextureLayers);
  return ran;
}

void twToolFaceWeightedBrushBase::FitToPlane()
{
  twWidgetData* widget = GetWidgetData();
  if (widget && widget->shown)
    RunPlaneSculpt(face_weighted_brush::kFitToPlaneKeepingCoordinates, true);
  else
    RunPlaneSculpt(face_weighted_brush::kFitToBasePlaneWeighted, false);
  Redraw(twRedrawView::kAllNow);
}

bool twToolFaceWeightedBrushBase::ApplyOnRelease(float, float)
{
  RunPlaneSculpt(face_weighted_brush::kFollowPlaneWeighted, true);
  // The vertices moved: the pick numbers are drawn afresh for one frame.
  if (lists.meshIndex)
    lists.meshIndex->pickMode = face_weighted_brush::kIndexThroughSelection;
  Redraw(twRedrawView::kAllNow);
  if (lists.meshIndex)
    lists.meshIndex->pickMode = 0;
  return true;
}

// --- Keys ---------------------------------------------------------------------------------------

void twToolFaceWeightedBrushBase::OnKey(int key, int action)
{
  if (key == 'P' || key == 'p') {
    if (action == twKeyAction::Down)
      FitToPlane();
    return;
  }
  twToolFaceBrush::OnKey(key, action);
}
