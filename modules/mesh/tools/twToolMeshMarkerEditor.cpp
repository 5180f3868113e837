/*
 * Turns mouse, key and task input into calls on the marker manager and then redraws. The selection
 * lives in the manager, not in the tool: handlers read it again on each event, so a drag or a
 * release acts on whatever single marker the press left selected. option_ is tested in the
 * handlers to decide which may move, extend or publish. A drag takes a shorter redraw through the
 * tool's own pass, which BeforeBuildLists sets up.
 */
#include "twToolMeshMarkerEditor.h"

#include "ConstrainedPoint.h"
#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twAppearance.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twMarkerMgr.h"
#include "twMarkerSearch.h"
#include "twMarkerToolSupport.h"
#include "twMsg.h"
#include "twShaderDataCurveCreation.h"
#include "twShaderDataFrameSetup.h"
#include "twShaderDataFrameSwap.h"
#include "twShaderDataMarker.h"
#include "twSurfaceMgr.h"
#include "twTaskData.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTypeCodes.h"
#include "twVirtualKeys.h"
#include "twWidget.h"
#include "twWidgetData.h"

#include <string>

// Named: the sources of the module share unity batches.
namespace marker_editor {

constexpr int kTaskEditMarker = 0x2027;
constexpr int kFlagMeshesShown = 0x10105;
constexpr int kFlagKindA = 0x1012A;
constexpr int kFlagKindB = 0x1012B;
constexpr int kFlagMarkerTexture = 0x20074;  // long: image id, -1 none
constexpr int kFlagAnnotation = 0x5A000;     // wide string
constexpr uint16_t kMsgCoordinates = 15;
constexpr uint16_t kMsgEditAnnotation = 61;
constexpr int32_t kAnnotationRequest = 125;
constexpr int kAllLayers = 8;
// The layer the point picker's second list keeps the scene in.
constexpr int kKeptSceneLayer = 5;

// PublishTexture looks up meshId for these three kinds alone; a point of another kind leads to
// image id -1.
bool IsSurfaceKind(uint8_t kind)
{
  return kind == ConstrainedPoint::kVertex || kind == ConstrainedPoint::kEdge || kind == ConstrainedPoint::kFace;
}

}  // namespace marker_editor

twToolMeshMarkerEditor::twToolMeshMarkerEditor(int objectKind, int option)
    : twToolMeshPointPickerBase(objectKind), option_(option)
{
}

twToolMeshMarkerEditor::~twToolMeshMarkerEditor()
{
  // Members are destroyed after this body, so the display drops the pass while the raw pointers it
  // was given still lead to live records.
  if (ownPass_ != -1 && app_)
    if (twDisplayMgr* display = app_->GetDisplayMgr())
      display->ClearPass(ownPass_);
}

// --- Lists and redraws ---------------------------------------------------------------------------

void twToolMeshMarkerEditor::BeforeBuildLists() { BuildOwnPass(); }

void twToolMeshMarkerEditor::BuildOwnPass()
{
  // An id other than -1 means the pass stands; building the lists again keeps the same id and
  // records.
  if (ownPass_ != -1)
    return;
  twDisplayMgr* display = app_->GetDisplayMgr();
  ownPass_ = display->NewPassId();
  // Puts the record into ownPassRecords_, which owns it, and hands back the pointer with its
  // concrete type. The pass members set below are therefore plain views and must not be deleted.
  const auto own = [&](auto* record) {
    ownPassRecords_.emplace_back(record);
    return record;
  };
  passFrameSetup_ = own(new twShaderDataFrameSetup);
  passFrameSetup_->useImage = true;
  passFrameSetup_->imageLayer = marker_editor::kKeptSceneLayer;
  passCurveCreation_ = own(new twShaderDataCurveCreation);
  // Starts disabled and merely holds its place in the pass; the protected pointer lets a derived
  // tool enable it.
  passCurveCreation_->enabled = false;
  passMarker_ = own(new twShaderDataMarker);
  passFrameSwap_ = own(new twShaderDataFrameSwap);
  // The order of the own() calls above becomes the order of the pass, so a new record has to be
  // created at its place in the drawing sequence.
  twPassList pass;
  for (const auto& record : ownPassRecords_)
    pass.push_back(record.get());
  display->SetPassList(ownPass_, &pass);
}

int twToolMeshMarkerEditor::RedrawMode() const { return secondList != -1 ? secondList : firstList; }

void twToolMeshMarkerEditor::RedrawCurrentView()
{
  SetRedrawMode(RedrawMode());
  Redraw(twRedrawView::kAllNow);
}

void twToolMeshMarkerEditor::RedrawMarkers()
{
  tw2DImageMgr* images = DataBaseMgr()->Get2DImageMgr();
  // The short path needs both the pass and a kept scene image; lacking either, the markers would
  // have nothing to be drawn over.
  if (ownPass_ == -1 || !images || !images->HasMeshImage(-1, marker_editor::kKeptSceneLayer)) {
    RedrawCurrentView();
    return;
  }
  // The active view alone: another view's kept scene is not this one's.
  twDisplayMgr* display = app_->GetDisplayMgr();
  // The mode is switched for this single redraw and put back below. Left at ownPass_, later
  // redraws would go on using the kept image instead of drawing the scene.
  SetRedrawMode(ownPass_);
  display->Redraw(display->GetActiveView());
  SetRedrawMode(RedrawMode());
}

// --- Markers ------------------------------------------------------------------------------------

twMarkerMgr* twToolMeshMarkerEditor::Markers() { return DataBaseMgr()->GetMarkerMgr(); }

std::vector<int> twToolMeshMarkerEditor::SelectedMarkers()
{
  return twMarkerToolSupport::SelectedMarkers(Markers());
}

// Writes to marker only when exactly one is selected; with none or several the caller's value
// stays, which is why callers start it at -1.
bool twToolMeshMarkerEditor::OneMarkerSelected(int* marker)
{
  const std::vector<int> selected = SelectedMarkers();
  if (selected.size() != 1)
    return false;
  *marker = selected.front();
  return true;
}

void twToolMeshMarkerEditor::ShowMarkers() { twMarkerToolSupport::ShowMarkers(app_); }

void twToolMeshMarkerEditor::LetGo(int flagId)
{
  app_->SetBooleanFlag(flagId, false, true);
  app_->SetLongFlag(marker_editor::kFlagMarkerTexture, -1, true);
}

void twToolMeshMarkerEditor::PublishTexture(int marker)
{
  twMarkerMgr* markers = Markers();
  twSurfaceMgr* meshes = DataBaseMgr()->GetSurfaceMgr();
  if (!markers)
    return;
  const ConstrainedPoint point = markers->GetMarkerPoint(marker);
  // A free marker, or one whose mesh is gone, has no texture to show.
  twTriMesh* mesh = meshes && marker_editor::IsSurfaceKind(point.kind) ? meshes->GetMesh(point.meshId) : nullptr;
  twAppearance* appearance = mesh ? mesh->GetAppearance() : nullptr;
  // A free marker, a missing mesh and a missing appearance all end as -1 here, so the flag does
  // not go on naming the image of an earlier marker.
  app_->SetLongFlag(marker_editor::kFlagMarkerTexture, appearance ? appearance->GetTextureId(0) : -1, true);
}

// Picks first and creates only on a hit, so a miss adds nothing. Selecting is left to the caller,
// which gets the new index.
int twToolMeshMarkerEditor::CreateMarkerAt(float x, float y)
{
  ShowMarkers();
  twMarkerMgr* markers = Markers();
  ConstrainedPoint point;
  if (!markers || !PickSurfacePoint(x, y, &point))
    return -1;
  return markers->CreateMarker(point, twTypeCode::kMarkers);
}

int twToolMeshMarkerEditor::FindMarkerAt(float x, float y) { return twMarkerSearch::FindNear(app_, x, y, pickWindow_); }

void twToolMeshMarkerEditor::MoveMarkerTo(int marker, float x, float y)
{
  ShowMarkers();
  twMarkerMgr* markers = Markers();
  ConstrainedPoint point;
  if (!markers || !PickSurfacePoint(x, y, &point))
    return;
  // The position is read back from the manager after the move, so the status line reports where
  // the marker now stands rather than the raw pick. If it can't be read, the move stands and only
  // the message is dropped.
  markers->SetMarkerPoint(marker, point);
  float at[3] = {0.0f, 0.0f, 0.0f};
  if (!markers->GetMarkerPosition(at, marker, 0))
    return;
  twMsg msg(twMsg::kStatus, marker_editor::kMsgCoordinates);
  for (int k = 0; k < 3; ++k)
    msg.SetFloat(k, at[k]);
  app_->SendMsg(&msg);
}

void twToolMeshMarkerEditor::EditAnnotation(int marker)
{
  twMarkerMgr* markers = Markers();
  if (!markers)
    return;
  // Null and empty both count as no annotation. The text is copied, so replacing the line feeds
  // below leaves the manager's own string as it was.
  const wchar_t* annotation = markers->GetObjectAnnotation(marker);
  // The host edits one line: the line feeds travel as '^'.
  std::wstring text = annotation && *annotation ? annotation : L"New comment";
  // Replaced one for one: "left\nright" goes out as "left^right", with the length unchanged.
  for (wchar_t& c : text)
    if (c == L'\n')
      c = L'^';
  // The flag has to be set before the message is sent, because the message carries only numbers
  // and the text travels in the flag.
  app_->SetStringFlag(marker_editor::kFlagAnnotation, text.c_str(), true);
  twMsg msg(twMsg::kNotice, marker_editor::kMsgEditAnnotation);
  msg.SetInt(0, marker_editor::kAnnotationRequest);
  msg.SetInt(1, markers->GetTypeCode());
  msg.SetInt(2, marker);
  app_->SendMsg(&msg);
  PublishTexture(marker);
}

void twToolMeshMarkerEditor::DeleteSelectedMarkers()
{
  twMarkerMgr* markers = Markers();
  if (!markers)
    return;
  // SelectedMarkers returns its own vector, so the loop is not disturbed when deleting changes the
  // manager's selection.
  for (const int marker : SelectedMarkers())
    markers->DeleteObject(marker, false);
}

void twToolMeshMarkerEditor::BuildStrip()
{
  // A result of 0 counts as nothing built: changed_ stays as it is and no texture is invalidated.
  if (strip_.Build(app_, SelectedMarkers()) == 0)
    return;
  changed_ = true;
  InvalidateMeshTextures(marker_editor::kAllLayers);
}

// Switches both the data's shown, which the advanced editor tests before it starts a drag, and the
// widget's own visibility. It is virtual so that a derived tool can add its drawing record, and
// the Delete command reaches that override too.
void twToolMeshMarkerEditor::SwitchAxisWidgetOff()
{
  if (twWidgetData* data = GetWidgetData())
    data->shown = false;
  if (twWidget* widget = GetWidget())
    widget->SetVisible(false);
}

// --- Tool operations ----------------------------------------------------------------------------

bool twToolMeshMarkerEditor::Enter(bool sameGroup)
{
  changed_ = false;
  const bool entered = twToolMeshPointPickerBase::Enter(sameGroup);
  if (twMarkerMgr* markers = Markers())
    markers->SetMode(1);
  ShowMarkers();
  app_->SetBooleanFlag(marker_editor::kFlagMeshesShown, true, true);
  app_->SetBooleanFlag(marker_editor::kFlagKindA, false, true);
  app_->SetBooleanFlag(marker_editor::kFlagKindB, false, true);
  // The flags and this invalidation come before the redraw queued below, so that redraw already
  // works with them.
  InvalidateMeshTextures(marker_editor::kAllLayers);
  SetRedrawMode(RedrawMode());
  Redraw(twRedrawView::kAllQueued);
  return entered;
}

void twToolMeshMarkerEditor::Exit(bool sameGroup)
{
  // Exit has a bool flag of its own, apart from the one the other handlers clear; with option 0
  // neither the flag nor the texture is touched.
  if (option_ > 0)
    LetGo(kFlagLetGoOnExit);
  if (twMarkerMgr* markers = Markers())
    markers->ClearSelection();
  twToolMeshPointPickerBase::Exit(sameGroup);
}

void twToolMeshMarkerEditor::Resume()
{
  SetRedrawMode(RedrawMode());
  Redraw(twRedrawView::kAllNow);
}

void twToolMeshMarkerEditor::OnMouseWheel(int delta, twVec2f pos)
{
  WheelStepMarker(static_cast<float>(delta), pos);
  ShowMarkers();
  RedrawCurrentView();
}

int twToolMeshMarkerEditor::OnCommand(int command, int action)
{
  ShowMarkers();
  // Stepping gets the first chance at a command; what it takes reaches neither the Delete branch
  // nor the base class.
  if (KeyStepMarker(command, action)) {
    RedrawCurrentView();
    return 1;
  }
  if (command == twToolCommand::Delete && action == twKeyAction::Down) {
    DeleteSelectedMarkers();
    if (option_ > 0)
      LetGo(kFlagLetGo);
    // The widget may have stood on a marker that is now deleted, so it goes before the redraw.
    SwitchAxisWidgetOff();
    RedrawCurrentView();
    return 1;
  }
  return twToolMeshPointPickerBase::OnCommand(command, action);
}

void twToolMeshMarkerEditor::OnKey(int key, int action)
{
  ShowMarkers();
  // Only key-down is handled here; other actions go to the base class untouched, even for the
  // letters below.
  if (action != twKeyAction::Down) {
    twToolMeshPointPickerBase::OnKey(key, action);
    return;
  }
  twMarkerMgr* markers = Markers();
  const bool ctrl = IsModifierHeld(twModifierKey::Ctrl);
  const bool shift = IsModifierHeld(twModifierKey::Shift);
  switch (key) {
  case 'A':
  case 'a':
    // Ctrl+Shift+A is swallowed: no action, no redraw, and the base class doesn't see it.
    if (ctrl && shift)
      return;
    // Ctrl+A runs the action only on selected markers of kind kMarkers. A with or without Shift
    // takes the other branch, where everything is selected first and KeepOrdinaryMarkers then
    // trims the result.
    if (markers && ctrl) {
      for (const int marker : SelectedMarkers())
        if (markers->GetMarkerKind(marker) == twTypeCode::kMarkers)
          markers->MarkerAction(marker);
    } else if (markers && !ctrl) {
      markers->SelectAllObjects(twTypeCode::kMarkers, true);
      twMarkerToolSupport::KeepOrdinaryMarkers(*markers);
    }
    RedrawCurrentView();
    return;
  case 'I':
  case 'i':
    if (ctrl)
      return;
    if (markers) {
      markers->InvertSelection(twTypeCode::kMarkers, true);
      twMarkerToolSupport::KeepOrdinaryMarkers(*markers);
    }
    RedrawCurrentView();
    return;
  // Only the lower-case letter builds a strip; 'Z' falls through to the base class.
  case 'z':
    BuildStrip();
    RedrawCurrentView();
    return;
  default:
    twToolMeshPointPickerBase::OnKey(key, action);
  }
}

bool twToolMeshMarkerEditor::OnTaskRequest(int taskId, twTaskData* data, bool wait)
{
  // Written into the caller's own record before the branch, so both the base class and the copy
  // run below see the tool's object kind.
  if (data)
    data->targetKind = object_kind_;
  if (taskId != marker_editor::kTaskEditMarker)
    return twToolMeshPointPickerBase::OnTaskRequest(taskId, data, wait);
  // The answer is the run's, so a refused edit reads as refused.
  return RunOnCopy(taskId, data, wait);
}

// --- Mouse --------------------------------------------------------------------------------------

int twToolMeshMarkerEditor::ButtonDownLeftPlain(twVec2f pos)
{
  ShowMarkers();
  if (twMarkerMgr* markers = Markers()) {
    // Clearing and letting go come first, so a click that neither finds nor creates a marker
    // leaves nothing selected and the texture flag at -1.
    markers->ClearSelection();
    if (option_ > 0)
      LetGo(kFlagLetGo);
    // Looking for a marker before creating one makes a click near an existing marker reuse it
    // instead of stacking a second on it.
    int marker = FindMarkerAt(pos.x, pos.y);
    if (marker < 0)
      marker = CreateMarkerAt(pos.x, pos.y);
    if (marker >= 0) {
      markers->SelectObject(marker, true);
      // Option 2 publishes on the press already; option 1 waits for ButtonUpLeft, which publishes
      // for both.
      if (option_ == 2)
        PublishTexture(marker);
    }
  }
  RedrawCurrentView();
  return 1;
}

int twToolMeshMarkerEditor::ButtonDownLeftShift(twVec2f pos)
{
  ShowMarkers();
  twMarkerMgr* markers = Markers();
  // Extending is limited to option 0, since the annotation steps need exactly one selected marker.
  // A miss changes nothing: unlike the plain click, it neither clears nor creates.
  if (markers && option_ == 0) {
    const int marker = FindMarkerAt(pos.x, pos.y);
    if (marker >= 0)
      markers->SelectObject(marker, true);
  }
  RedrawCurrentView();
  return 1;
}

int twToolMeshMarkerEditor::ButtonDownLeftCtrl(twVec2f pos)
{
  ShowMarkers();
  twMarkerMgr* markers = Markers();
  if (markers && option_ == 0) {
    const int marker = FindMarkerAt(pos.x, pos.y);
    if (marker >= 0)
      markers->UnselectObject(marker, true);
  }
  RedrawCurrentView();
  return 1;
}

int twToolMeshMarkerEditor::DragLeft(twVec2f pos)
{
  ShowMarkers();
  int marker = -1;
  if (!OneMarkerSelected(&marker) || option_ == 1) {
    RedrawCurrentView();
    return 1;
  }
  // Markers() needs no null test here: one selected marker means there is a manager.
  if (option_ == 2) {
    // An annotated marker stays where the annotation was written for it.
    const wchar_t* annotation = Markers()->GetObjectAnnotation(marker);
    if (annotation && *annotation) {
      RedrawCurrentView();
      return 1;
    }
  }
  MoveMarkerTo(marker, pos.x, pos.y);
  // The drag may have carried the marker onto another mesh, so the image is looked up again after
  // the move.
  if (option_ == 2)
    PublishTexture(marker);
  RedrawMarkers();
  return 1;
}

int twToolMeshMarkerEditor::ButtonUpLeft(twVec2f)
{
  ShowMarkers();
  int marker = -1;
  if (option_ > 0 && OneMarkerSelected(&marker))
    PublishTexture(marker);
  RedrawCurrentView();
  return 1;
}

int twToolMeshMarkerEditor::ButtonDownMiddle(twVec2f)
{
  ShowMarkers();
  if (option_ > 0)
    LetGo(kFlagLetGo);
  if (twMarkerMgr* markers = Markers())
    markers->ClearSelection();
  RedrawCurrentView();
  return 1;
}

int twToolMeshMarkerEditor::ButtonDownRight(twVec2f)
{
  ShowMarkers();
  int marker = -1;
  // With several markers selected there is no single one to edit, so the click only redraws.
  if (option_ > 0 && OneMarkerSelected(&marker))
    EditAnnotation(marker);
  RedrawCurrentView();
  return 1;
}
