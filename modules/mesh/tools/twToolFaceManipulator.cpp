// twToolFaceManipulator: the plane widget of the face tools, the fast
// clear of the middle button and the redraw in motion style.

#include "twToolFaceManipulator.h"

#include "theFastClearFaceSelectionFunc.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twShaderDataPlaneWidget.h"
#include "twSurfaceMgr.h"
#include "twTypeCodes.h"
#include "twVirtualKeys.h"
#include "twWidget.h"
#include "twWidgetData.h"

namespace face_manipulator {

using twTypeCode::kConstrainedMeshes;
using twTypeCode::kMeshes;

// Drag modes of the widget: plain, Shift, Ctrl.
constexpr int kDragPlain = 0;
constexpr int kDragShift = 1;
constexpr int kDragCtrl = 2;

// F1 to F12 are commands 0 to 11.
constexpr int kCommandF5 = 4;

// twTool::OnMouseButton's left button and its release.
constexpr int kLeftButton = 0;
constexpr int kButtonUp = 1;

}  // namespace face_manipulator

twToolFaceManipulator::twToolFaceManipulator(int objectKind, bool weightField)
    : twToolMeshFaceSelectionBase(objectKind, weightField)
{
}

twToolFaceManipulator::~twToolFaceManipulator() = default;

bool twToolFaceManipulator::Enter(bool sameGroup) { return twToolMeshFaceSelectionBase::Enter(sameGroup); }

void twToolFaceManipulator::Exit(bool sameGroup)
{
  EndOpenWidgetDrag();
  ReleaseWidget();
  twToolMeshFaceSelectionBase::Exit(sameGroup);
}

bool twToolFaceManipulator::WidgetOn()
{
  twWidgetData* data = GetWidgetData();
  return data && data->shown && GetWidget();
}

void twToolFaceManipulator::ReleaseWidget()
{
  widgetHeld_ = false;
  twWidgetData* data = GetWidgetData();
  if (!data)
    return;
  OnWidgetReleased();
  data->shown = false;
  if (twWidget* widget = GetWidget())
    widget->EndDrag();
}

void twToolFaceManipulator::EndOpenWidgetDrag()
{
  const twWidgetData* data = GetWidgetData();
  if (widgetHeld_ && data && data->dragging && GetWidget())
    FinishWidgetDrag(widgetLast_);
  widgetHeld_ = false;
}

// --- Left button --------------------------------------------------------------------------------

int twToolFaceManipulator::ButtonDownLeft(twVec2f pos)
{
  using namespace face_manipulator;
  if (!WidgetOn())
    return twToolMeshFaceSelectionBase::ButtonDownLeft(pos);
  // With the widget on, a press beside its handles does nothing: the brush
  // is not used while the widget is.
  twWidget* widget = GetWidget();
  if (!widget->BeginDrag(pos.x, pos.y))
    return 0;
  widgetHeld_ = true;
  widgetLast_ = pos;
  OnWidgetGrabbed();
  if (IsModifierHeld(twModifierKey::Shift))
    widget->SetMode(kDragShift);
  else if (IsModifierHeld(twModifierKey::Ctrl))
    widget->SetMode(kDragCtrl);
  else
    widget->SetMode(kDragPlain);
  return 0;
}

int twToolFaceManipulator::DragLeft(twVec2f pos)
{
  if (!WidgetOn())
    return twToolMeshFaceSelectionBase::DragLeft(pos);
  if (!GetWidgetData()->dragging)
    return 0;
  widgetLast_ = pos;
  if (GetWidget()->Drag(pos.x, pos.y))
    RedrawAfterDrag(false);
  return 0;
}

int twToolFaceManipulator::ButtonUpLeft(twVec2f pos)
{
  if (!WidgetOn())
    return twToolMeshFaceSelectionBase::ButtonUpLeft(pos);
  if (!GetWidgetData()->dragging)
    return 0;
  FinishWidgetDrag(pos);
  return 0;
}

void twToolFaceManipulator::FinishWidgetDrag(twVec2f pos)
{
  widgetHeld_ = false;
  if (ApplyOnRelease(pos.x, pos.y)) {
    update_on_exit_ = true;
    InvalidateMeshTextures(kAllTextureLayers);
  }
  OnWidgetReleased();
  GetWidget()->EndDrag();
  Redraw(twRedrawView::kAllNow);
}

// --- Middle button: the fast clear --------------------------------------------------------------

int twToolFaceManipulator::ButtonDownMiddle(twVec2f pos)
{
  twSurfaceMgr* surfaces = SurfaceMgr();
  if (surfaces)
    surfaces->SetTraversalFilter(true, true, true);
  ReleaseWidget();
  // Cleared and forgotten at once, so the selection task finds no changes
  // to report for every face that was selected.
  if (surfaces) {
    theFastClearFaceSelectionFunc clear;
    surfaces->ApplyMeshFunc(&clear, 0, face_manipulator::kMeshes, nullptr, 1);
  }
  InvalidateTextures();
  const int answer = twToolMeshFaceSelectionBase::ButtonDownMiddle(pos);
  AfterClearSelection();
  return answer;
}

// --- Commands -----------------------------------------------------------------------------------

int twToolFaceManipulator::OnCommand(int command, int action)
{
  if (command != face_manipulator::kCommandF5 && command != twToolCommand::Left && command != twToolCommand::Right)
    return twToolMeshFaceSelectionBase::OnCommand(command, action);
  if (action != twKeyAction::Down)
    return 1;
  twWidgetData* data = GetWidgetData();
  twWidget* widget = GetWidget();
  if (!data || !widget)
    return 1;
  using namespace face_manipulator;
  if (command == kCommandF5) {
    // The left button may still be held.  What it does ends here as at
    // its release: a brush stroke would otherwise stay open under a
    // widget that now takes the button (its working copies and weights
    // kept, its faces selected), and a widget drag would go on unseen.
    if (IsStrokeOpen())
      OnMouseButton(kLeftButton, kButtonUp, StrokeLast());
    else
      EndOpenWidgetDrag();
    data->shown = !data->shown;
    if (planeWidgetRecord)
      planeWidgetRecord->enabled = data->shown;
    Redraw(twRedrawView::kAllNow);
    return 1;
  }
  if (widget->StepOrientation(command == twToolCommand::Left)) {
    // The box is taken for the widget's size: the plane's extent follows
    // the scene.
    (void)DataBaseMgr()->GetBoundingBox(0, 0);
    InvalidateMeshTextures(kAllTextureLayers);
    Redraw(twRedrawView::kAllNow);
  }
  return 1;
}

// --- Drawing ------------------------------------------------------------------------------------

void twToolFaceManipulator::RedrawAfterDrag(bool allViews) { RedrawInMotion(allViews); }

void twToolFaceManipulator::InvalidateTextures()
{
  InvalidateMeshTextures(4);
  if (object_kind_ == face_manipulator::kMeshes)
    InvalidateMeshTextures(1);
  else if (object_kind_ == face_manipulator::kConstrainedMeshes)
    InvalidateMeshTextures(2);
}
