/*
 * Selects existing markers and builds mesh faces through them, with the marker manager holding the
 * selection. Presses, keys and wheel steps change that selection; the x, c and z keys pass it to
 * the strip builder as a fan or strip and then clear it. Unlike the marker editor, a press here
 * never places a marker. A boolean flag is raised from Enter to Exit, and RedrawStep reads it to
 * decide whether the mesh textures need rebuilding.
 */
#include "twToolMarkerSelection.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twMarkerMgr.h"
#include "twMarkerSearch.h"
#include "twMarkerToolSupport.h"
#include "twShaderData.h"
#include "twSurfaceMgr.h"
#include "twTaskData.h"
#include "twTaskDataEditMarker.h"
#include "twTaskMgr.h"
#include "twTypeCodes.h"
#include "twVirtualKeys.h"
#include "twWidgetData.h"

#include <list>

// Named: the sources of the module share unity batches.
namespace marker_selection {

// True while the tool is current.
constexpr int kFlagToolCurrent = 0x10C02;
constexpr int kAllLayers = 8;
// The marker manager's preparation before a strip.
constexpr int kCommandBeforeStrip = 3;

}  // namespace marker_selection

twToolMarkerSelection::twToolMarkerSelection(int objectKind) : twToolMeshPointPickerBase(objectKind) {}

twToolMarkerSelection::~twToolMarkerSelection() = default;

twMarkerStrip& twToolMarkerSelection::Builder()
{
  // This builder is separate from the marker editor's, so the two tools keep track of different
  // marker meshes.
  static twMarkerStrip builder;
  return builder;
}

// --- Markers ------------------------------------------------------------------------------------

twMarkerMgr* twToolMarkerSelection::Markers() { return DataBaseMgr()->GetMarkerMgr(); }

std::vector<int> twToolMarkerSelection::SelectedMarkers()
{
  return twMarkerToolSupport::SelectedMarkers(Markers());
}

void twToolMarkerSelection::ShowMarkers() { twMarkerToolSupport::ShowMarkers(app_); }

void twToolMarkerSelection::RedrawInOwnList(int view)
{
  // Falls back to the first list when there is no second one (-1). The chosen mode stays set after
  // the redraw.
  SetRedrawMode(secondList != -1 ? secondList : firstList);
  Redraw(view);
}

int twToolMarkerSelection::FindMarkerAt(float x, float y)
{
  // Markers are switched on before the search, so a pick also works when they were hidden.
  ShowMarkers();
  return twMarkerSearch::FindNear(app_, x, y, pickHalfSize_);
}

void twToolMarkerSelection::DeleteSelectedMarkers()
{
  twMarkerMgr* markers = Markers();
  // Walks a copy of the selection, so deletions do not affect the loop; it must be empty when
  // there is no manager.
  for (const int marker : SelectedMarkers())
    markers->DeleteObject(marker, false);
  if (extraRecord)
    extraRecord->enabled = false;
  if (twWidgetData* data = GetWidgetData())
    data->shown = false;
  RedrawInOwnList(twRedrawView::kAllQueued);
}

void twToolMarkerSelection::BuildMarkerMesh(twMarkerStrip::Shape shape)
{
  if (twMarkerMgr* markers = Markers()) {
    twSurfaceMgr* meshes = DataBaseMgr()->GetSurfaceMgr();
    // With no mesh selected, or with several, nothing is adopted and the builder goes on with the
    // target it already has.
    const std::list<int>* selected = meshes ? meshes->GetSelectionList() : nullptr;
    // The operator's one selected mesh takes the faces, and keeps taking
    // them while it lives.
    if (selected && selected->size() == 1)
      Builder().Adopt(app_, selected->front());
    // Fans skip this command. For a strip it runs before the selection is read for the build.
    if (shape == twMarkerStrip::Shape::Strip)
      markers->Command(marker_selection::kCommandBeforeStrip);
    twMarkerStrip::Options options;
    options.shape = shape;
    options.corner = twMarkerStrip::Corner::SamePosition;
    Builder().Build(app_, SelectedMarkers(), options);
    // Each build uses up its selection, whatever the result: pressing 'z' twice in a row gives the
    // second build no markers.
    markers->ClearSelection();
  }
  InvalidateMeshTextures(marker_selection::kAllLayers);
  RedrawInOwnList(twRedrawView::kAllNow);
}

// --- Tool operations ----------------------------------------------------------------------------

bool twToolMarkerSelection::Enter(bool sameGroup)
{
  const bool entered = twToolMeshPointPickerBase::Enter(sameGroup);
  if (twMarkerMgr* markers = Markers())
    markers->SetMode(1);
  ShowMarkers();
  app_->SetBooleanFlag(marker_selection::kFlagToolCurrent, true, true);
  InvalidateMeshTextures(marker_selection::kAllLayers);
  RedrawInOwnList(twRedrawView::kAllQueued);
  return entered;
}

void twToolMarkerSelection::Exit(bool sameGroup)
{
  // Lowered first, so that a RedrawStep during the rest of the exit leaves the mesh textures
  // alone.
  app_->SetBooleanFlag(marker_selection::kFlagToolCurrent, false, true);
  if (twMarkerMgr* markers = Markers())
    markers->ClearSelection();
  twToolMeshPointPickerBase::Exit(sameGroup);
}

void twToolMarkerSelection::Resume() { RedrawInOwnList(twRedrawView::kAllNow); }

void twToolMarkerSelection::RedrawStep(int)
{
  ShowMarkers();
  // The textures are invalidated only while the tool is current; the redraw itself happens in
  // either case.
  if (app_->GetBooleanFlag(marker_selection::kFlagToolCurrent))
    InvalidateMeshTextures(marker_selection::kAllLayers);
  RedrawInOwnList(twRedrawView::kAllNow);
}

void twToolMarkerSelection::OnMouseWheel(int delta, twVec2f pos)
{
  // The views are refreshed after every wheel event, whether or not the step reached another
  // marker.
  WheelStepMarker(static_cast<float>(delta), pos);
  ShowMarkers();
  RedrawStep(1);
}

int twToolMarkerSelection::OnCommand(int command, int action)
{
  if (KeyStepMarker(command, action)) {
    ShowMarkers();
    RedrawStep(1);
    return 1;
  }
  // Delete is taken only on a press with markers selected. Otherwise it falls through to the base,
  // unlike in the marker editor, which always consumes it.
  if (command == twToolCommand::Delete && action == twKeyAction::Down && !SelectedMarkers().empty()) {
    DeleteSelectedMarkers();
    return 1;
  }
  return twToolMeshPointPickerBase::OnCommand(command, action);
}

void twToolMarkerSelection::OnKey(int key, int action)
{
  twMarkerStrip::Shape shape = twMarkerStrip::Shape::Strip;
  switch (key) {
    case 'A': case 'a': case 'I': case 'i': {
      // Here Ctrl suppresses the key, whereas the marker editor requires it. A suppressed press or
      // a release is swallowed without reaching the base.
      if (action != twKeyAction::Down || IsModifierHeld(twModifierKey::Ctrl))
        return;
      if (twMarkerMgr* markers = Markers()) {
        if (key == 'A' || key == 'a')
          markers->SelectAllObjects(twTypeCode::kMarkers, true);
        else
          markers->InvertSelection(twTypeCode::kMarkers, true);
        twMarkerToolSupport::KeepOrdinaryMarkers(*markers);
      }
      RedrawInOwnList(twRedrawView::kAllNow);
      return;
    }
    // Only small letters choose a shape; capital C, X and Z go to the base through the default
    // case.
    case 'c': shape = twMarkerStrip::Shape::ClosedFan; break;
    case 'x': shape = twMarkerStrip::Shape::OpenFan; break;
    case 'z': shape = twMarkerStrip::Shape::Strip; break;
    default:
      twToolMeshPointPickerBase::OnKey(key, action);
      return;
  }
  // The shape keys reach this point on release as well, so the test keeps one keystroke from
  // building twice.
  if (action == twKeyAction::Down)
    BuildMarkerMesh(shape);
}

bool twToolMarkerSelection::OnTaskRequest(int taskId, twTaskData* data, bool wait)
{
  // Set before the split below, so the base receives the request with the kind already filled in.
  if (data)
    data->targetKind = object_kind_;
  if (taskId != twTaskDataEditMarker::kTaskId)
    return twToolMeshPointPickerBase::OnTaskRequest(taskId, data, wait);
  // The answer is the run's, so a refused edit reads as refused.
  return RunOnCopy(taskId, data, wait);
}

// --- Mouse --------------------------------------------------------------------------------------

int twToolMarkerSelection::ButtonDownLeftPlain(twVec2f pos)
{
  ShowMarkers();
  if (twMarkerMgr* markers = Markers()) {
    // The old selection goes before the search, so a press on empty surface simply deselects
    // everything. The redraw follows either way.
    markers->ClearSelection();
    const int marker = FindMarkerAt(pos.x, pos.y);
    if (marker >= 0)
      markers->SelectObject(marker, true);
  }
  RedrawInOwnList(twRedrawView::kAllQueued);
  return 1;
}

int twToolMarkerSelection::ButtonDownLeftShift(twVec2f pos)
{
  ShowMarkers();
  twMarkerMgr* markers = Markers();
  // Shift only adds: a miss keeps the current selection and returns without a redraw.
  const int marker = FindMarkerAt(pos.x, pos.y);
  if (!markers || marker < 0)
    return 1;
  markers->SelectObject(marker, true);
  RedrawInOwnList(twRedrawView::kAllNow);
  return 1;
}

int twToolMarkerSelection::ButtonDownLeftCtrl(twVec2f pos)
{
  ShowMarkers();
  twMarkerMgr* markers = Markers();
  const int marker = FindMarkerAt(pos.x, pos.y);
  if (!markers || marker < 0)
    return 1;
  // Takes out just this marker; the rest of the selection stays.
  markers->UnselectObject(marker, true);
  RedrawInOwnList(twRedrawView::kAllNow);
  return 1;
}

int twToolMarkerSelection::ButtonDownMiddle(twVec2f)
{
  ShowMarkers();
  // Clears the selection wherever the cursor is, as no marker is looked up.
  if (twMarkerMgr* markers = Markers())
    markers->ClearSelection();
  RedrawInOwnList(twRedrawView::kAllNow);
  return 1;
}
