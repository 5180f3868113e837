/*
 * Translates mouse, key and task input into operations on the marker manager, which holds both the
 * markers and their selection. The tool keeps no selection of its own: handlers ask
 * SelectedMarkers afresh whenever they need it. Left-button handlers switch marker display on
 * before they pick, and request an overlay redraw after a change. The mesh built from markers
 * belongs to a builder shared by the whole class, while the flag that reports it is kept per tool
 * and reset on entry.
 */
#include "twToolMarkerEditor.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twMarkerMgr.h"
#include "twMarkerToolSupport.h"
#include "twShaderData.h"
#include "twTaskData.h"
#include "twTaskDataEditMarker.h"
#include "twTaskMgr.h"
#include "twTypeCodes.h"
#include "twVirtualKeys.h"
#include "twWidgetData.h"


// Named: the sources of the module share unity batches.
namespace marker_editor_base {

constexpr int kModeMarkerHover = 9;
constexpr int32_t kFigureMarkedCircle = 18;
// The selection task's operation that clears the object selection.
constexpr int kClearObjectSelection = 21;
constexpr int kFlagMeshesShown = 0x10105;
constexpr int kFlagSwitch12A = 0x1012A;
constexpr int kFlagSwitch12B = 0x1012B;
constexpr int kAllLayers = 8;

}  // namespace marker_editor_base

twToolMarkerEditor::twToolMarkerEditor(int objectKind, int option)
    : twToolMeshSelectionBase(objectKind), option_(option)
{
  // These three members belong to the base and steer its hover handling, overlay figure and
  // clearing task.
  mode = marker_editor_base::kModeMarkerHover;
  overlay.kind = marker_editor_base::kFigureMarkedCircle;
  clearOp = marker_editor_base::kClearObjectSelection;
}

twMarkerStrip& twToolMarkerEditor::Builder()
{
  // Created on the first call and kept until the program ends, so MarkerMeshIndex can be asked
  // before any mesh is built.
  static twMarkerStrip builder;
  return builder;
}

// --- Markers ------------------------------------------------------------------------------------

twMarkerMgr* twToolMarkerEditor::Markers() { return DataBaseMgr()->GetMarkerMgr(); }

std::vector<int> twToolMarkerEditor::SelectedMarkers()
{
  return twMarkerToolSupport::SelectedMarkers(Markers());
}

void twToolMarkerEditor::ShowMarkers() { twMarkerToolSupport::ShowMarkers(app_); }

void twToolMarkerEditor::SelectMarkerAt(float x, float y)
{
  ShowMarkers();
  twMarkerMgr* markers = Markers();
  const int marker = PickMarker(x, y);
  if (!markers || marker < 0)
    return;
  markers->SelectObject(marker, false);
  RedrawOverlayList(true);
}

void twToolMarkerEditor::UnselectMarkerAt(float x, float y)
{
  ShowMarkers();
  twMarkerMgr* markers = Markers();
  // A miss leaves the selection as it was and skips the redraw.
  const int marker = PickMarker(x, y);
  if (!markers || marker < 0)
    return;
  markers->UnselectObject(marker, true);
  RedrawOverlayList(true);
}

void twToolMarkerEditor::PickOrPlace(float x, float y)
{
  ShowMarkers();
  if (twMarkerMgr* markers = Markers()) {
    // Clearing first makes the pick exclusive. When the press hits no marker the selection stays
    // empty, whether or not a new marker could be placed.
    markers->ClearSelection();
    const int marker = PickMarker(x, y);
    // A new marker is placed unselected: the next press on it picks it.
    if (marker >= 0)
      markers->SelectObject(marker, false);
    else
      AddMarker(x, y);
  }
  RedrawOverlayList(false);
}

void twToolMarkerEditor::DeleteSelectedMarkers()
{
  twMarkerMgr* markers = Markers();
  // The list is a copy, so deleting markers does not disturb the loop. Without a manager the list
  // has to be empty, since the pointer is not tested here.
  for (const int marker : SelectedMarkers())
    markers->DeleteObject(marker, false);
  if (extraRenderRecord)
    extraRenderRecord->enabled = false;
  if (twWidgetData* data = GetWidgetData())
    data->shown = false;
  RedrawOverlayList(true);
}

void twToolMarkerEditor::BuildMarkerMesh()
{
  twMarkerStrip::Options options;
  options.shape = twMarkerStrip::Shape::Strip;
  options.corner = twMarkerStrip::Corner::NearestAny;
  options.notify = true;
  // Only a positive result sets the flag, and a later build that makes nothing does not take it
  // back; Enter does.
  if (Builder().Build(app_, SelectedMarkers(), options) > 0)
    markerMeshBuilt_ = true;
  InvalidateMeshTextures(marker_editor_base::kAllLayers);
  RedrawOverlayList(true);
}

void twToolMarkerEditor::RedrawIn(int list, int view)
{
  SetRedrawMode(list);
  Redraw(view);
  // The mode returns to the main list, not to whatever was set before the call.
  SetRedrawMode(lists.mainList);
}

// --- Tool operations ----------------------------------------------------------------------------

bool twToolMarkerEditor::Enter(bool sameGroup)
{
  markerMeshBuilt_ = false;
  const bool entered = twToolMeshSelectionBase::Enter(sameGroup);
  if (twMarkerMgr* markers = Markers())
    markers->SetMode(1);
  ShowMarkers();
  app_->SetBooleanFlag(marker_editor_base::kFlagMeshesShown, true, true);
  app_->SetBooleanFlag(marker_editor_base::kFlagSwitch12A, false, true);
  app_->SetBooleanFlag(marker_editor_base::kFlagSwitch12B, false, true);
  InvalidateMeshTextures(marker_editor_base::kAllLayers);
  RedrawIn(lists.layerList, twRedrawView::kAllQueued);
  return entered;
}

void twToolMarkerEditor::Exit(bool sameGroup)
{
  // The selection lives in the shared manager and would otherwise outlast this tool.
  if (twMarkerMgr* markers = Markers())
    markers->ClearSelection();
  twToolMeshSelectionBase::Exit(sameGroup);
}

void twToolMarkerEditor::Resume() { RedrawIn(lists.layerList, twRedrawView::kAllNow); }

int twToolMarkerEditor::OnCommand(int command, int action)
{
  if (KeyStepMarker(command, action)) {
    ShowMarkers();
    RedrawOverlayList(false);
    return 1;
  }
  if (command == twToolCommand::Delete) {
    // Delete is consumed here even on release or with nothing selected, so the base never handles
    // it in this tool.
    if (action == twKeyAction::Down && !SelectedMarkers().empty())
      DeleteSelectedMarkers();
    return 1;
  }
  return twToolMeshSelectionBase::OnCommand(command, action);
}

void twToolMarkerEditor::OnKey(int key, int action)
{
  const bool markerKey = key == 'A' || key == 'a' || key == 'I' || key == 'i' || key == 'z';
  if (!markerKey) {
    twToolMeshSelectionBase::OnKey(key, action);
    return;
  }
  // The release of a marker key is swallowed and does not reach the base.
  if (action != twKeyAction::Down)
    return;
  twMarkerMgr* markers = Markers();
  const bool ctrl = IsModifierHeld(twModifierKey::Ctrl);
  const bool shift = IsModifierHeld(twModifierKey::Shift);
  switch (key) {
    case 'A':
    case 'a':
      // Ctrl is tested before Shift, so with both held the key selects all. With neither held it
      // does nothing, yet is still consumed.
      if (ctrl) {
        if (markers) {
          markers->SelectAllObjects(twTypeCode::kMarkers, true);
          twMarkerToolSupport::KeepOrdinaryMarkers(*markers);
        }
        RedrawOverlayList(true);
      } else if (shift && markers) {
        // Selected markers of any other kind are passed over.
        for (const int marker : SelectedMarkers())
          if (markers->GetMarkerKind(marker) == twTypeCode::kMarkers)
            markers->MarkerAction(marker);
      }
      return;
    case 'I':
    case 'i':
      if (!ctrl)
        return;
      if (markers) {
        markers->InvertSelection(twTypeCode::kMarkers, true);
        twMarkerToolSupport::KeepOrdinaryMarkers(*markers);
      }
      RedrawOverlayList(true);
      return;
    default:
      // Only 'z' gets here, as the test at the top lets no other key through; modifiers make no
      // difference to it.
      BuildMarkerMesh();
      return;
  }
}

bool twToolMarkerEditor::OnTaskRequest(int taskId, twTaskData* data, bool wait)
{
  // Stamped on every request that carries data, including those handed on to the base.
  if (data)
    data->targetKind = object_kind_;
  if (taskId != twTaskDataEditMarker::kTaskId)
    return twToolMeshSelectionBase::OnTaskRequest(taskId, data, wait);
  // The answer is the run's, so a refused edit reads as refused.
  return RunOnCopy(taskId, data, wait);
}

// --- Mouse --------------------------------------------------------------------------------------

int twToolMarkerEditor::ButtonDownLeft(twVec2f pos)
{
  // Shift wins when both modifiers are held.
  if (IsModifierHeld(twModifierKey::Shift))
    SelectMarkerAt(pos.x, pos.y);
  else if (IsModifierHeld(twModifierKey::Ctrl))
    UnselectMarkerAt(pos.x, pos.y);
  else
    PickOrPlace(pos.x, pos.y);
  return 0;
}

int twToolMarkerEditor::DragLeft(twVec2f pos)
{
  ShowMarkers();
  const std::vector<int> selected = SelectedMarkers();
  // With several markers selected a drag moves none of them. A marker placed by the press is not
  // selected, so dragging on from that press does not move it either.
  if (selected.size() == 1)
    MoveMarker(selected.front(), pos.x, pos.y);
  RedrawOverlayList(false);
  return 0;
}

int twToolMarkerEditor::ButtonUpLeft(twVec2f)
{
  ShowMarkers();
  RedrawOverlayList(true);
  return 0;
}

int twToolMarkerEditor::ButtonDownRight(twVec2f)
{
  if (!IsModifierHeld(twModifierKey::Shift) && !IsModifierHeld(twModifierKey::Ctrl))
    ShowMarkers();
  return 0;
}

int twToolMarkerEditor::ButtonDownMiddle(twVec2f)
{
  ShowMarkers();
  if (twMarkerMgr* markers = Markers())
    markers->ClearSelection();
  RedrawOverlayList(true);
  return 0;
}
