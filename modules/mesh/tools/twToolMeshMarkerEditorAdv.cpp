/*
 * Lets the selected marker be dragged by the axis widget instead of along the surface. One press
 * selects a marker and places the widget, the next starts the widget's drag, motion copies the
 * widget's position into the marker, and release ends the drag. Whether the widget shows is held
 * in the widget, its data and axisRecord_, so the three are switched together.
 */
#include "twToolMeshMarkerEditorAdv.h"

#include "ConstrainedPoint.h"
#include "twMarkerMgr.h"
#include "twShaderDataAxisWidget.h"
#include "twWidget.h"
#include "twWidgetData.h"

// Named: the sources of the module share unity batches.
namespace marker_editor_adv {

// The widget part that means none: ends a drag.
constexpr int kNoWidgetPart = 12;

}  // namespace marker_editor_adv

twToolMeshMarkerEditorAdv::twToolMeshMarkerEditorAdv(int objectKind) : twToolMeshMarkerEditor(objectKind, 0) {}

twToolMeshMarkerEditorAdv::~twToolMeshMarkerEditorAdv() = default;

void twToolMeshMarkerEditorAdv::BeforeBuildLists()
{
  twToolMeshMarkerEditor::BeforeBuildLists();
  // Made once and kept; extraRecord only borrows the pointer.
  if (!axisRecord_) {
    axisRecord_ = std::make_unique<twShaderDataAxisWidget>();
    axisRecord_->enabled = false;
  }
  extraRecord = axisRecord_.get();
}

void twToolMeshMarkerEditorAdv::SwitchAxisWidgetOff()
{
  twToolMeshMarkerEditor::SwitchAxisWidgetOff();
  if (axisRecord_)
    axisRecord_->enabled = false;
}

void twToolMeshMarkerEditorAdv::ShowAxisWidgetAt(int marker)
{
  twMarkerMgr* markers = Markers();
  twWidget* widget = GetWidget();
  float at[3] = {0.0f, 0.0f, 0.0f};
  // If the marker has no position, the widget stays as it was.
  if (!markers || !widget || !markers->GetMarkerPosition(at, marker, 0))
    return;
  widget->SetPosition(at[0], at[1], at[2]);
  widget->SetVisible(true);
  if (twWidgetData* data = GetWidgetData())
    data->shown = true;
  if (axisRecord_)
    axisRecord_->enabled = true;
}

bool twToolMeshMarkerEditorAdv::DraggingOneMarker(int* marker)
{
  twWidget* widget = GetWidget();
  return widget && widget->IsDragging() && OneMarkerSelected(marker);
}

bool twToolMeshMarkerEditorAdv::Enter(bool sameGroup)
{
  const bool entered = twToolMeshMarkerEditor::Enter(sameGroup);
  SwitchAxisWidgetOff();
  if (twWidget* widget = GetWidget()) {
    widget->SetActivePart(marker_editor_adv::kNoWidgetPart);
    widget->ResetMatrix();
  }
  return entered;
}

void twToolMeshMarkerEditorAdv::Exit(bool sameGroup)
{
  SwitchAxisWidgetOff();
  twToolMeshMarkerEditor::Exit(sameGroup);
}

int twToolMeshMarkerEditorAdv::ButtonDownLeftPlain(twVec2f pos)
{
  ShowMarkers();
  if (twMarkerMgr* markers = Markers()) {
    twWidgetData* data = GetWidgetData();
    // While anything is selected, a press neither selects nor creates; the selection must first be
    // cleared, for instance with the middle button.
    if (SelectedMarkers().empty()) {
      const int marker = FindMarkerAt(pos.x, pos.y);
      if (marker >= 0) {
        markers->SelectObject(marker, true);
        ShowAxisWidgetAt(marker);
      } else {
        // The new marker is not given the widget by this press.
        CreateMarkerAt(pos.x, pos.y);
      }
    } else if (data && data->shown) {
      // GetWidget() is used untested because ShowAxisWidgetAt sets shown only after it has found a
      // widget.
      GetWidget()->BeginDrag(pos.x, pos.y);
    }
  }
  RedrawCurrentView();
  return 1;
}

int twToolMeshMarkerEditorAdv::DragLeft(twVec2f pos)
{
  ShowMarkers();
  int marker = -1;
  if (DraggingOneMarker(&marker)) {
    twWidget* widget = GetWidget();
    if (widget->Drag(pos.x, pos.y)) {
      twVec3d at;
      widget->GetDragPosition(&at);
      // The point is written as an explicit position, with no surface pick, and narrowed from
      // double to float.
      Markers()->SetMarkerPoint(marker, ConstrainedPoint::Explicit(twVec3f(at)));
    }
  }
  RedrawCurrentView();
  return 1;
}

int twToolMeshMarkerEditorAdv::ButtonUpLeft(twVec2f)
{
  ShowMarkers();
  int marker = -1;
  if (DraggingOneMarker(&marker))
    GetWidget()->EndDrag();
  RedrawCurrentView();
  return 1;
}

int twToolMeshMarkerEditorAdv::ButtonDownMiddle(twVec2f pos)
{
  // Done first, because the base handler ends with a redraw that should no longer show the widget.
  SwitchAxisWidgetOff();
  return twToolMeshMarkerEditor::ButtonDownMiddle(pos);
}
