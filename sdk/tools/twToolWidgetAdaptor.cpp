/*
 * Lets a tool edit by dragging a widget, and draws the view with a pass list of its own. The first
 * Enter builds that list and later ones reuse it; Enter and Exit show and hide the widget, while
 * Resume and Activate switch the display to the list. A left press stores the widget's transform
 * as the baseline, each drag step turns the new transform into a delta for ApplyDelta, and the
 * release ends the drag. On each of these events the shown flag in the widget's data decides
 * whether the widget or the Other... hooks get the mouse.
 */
#include "twToolWidgetAdaptor.h"

#include "twApp.h"
#include "twDisplayMgr.h"
#include "twShaderDataBasicGrid.h"
#include "twShaderDataClearColor.h"
#include "twShaderDataCurveDefault.h"
#include "twShaderDataDefaultLight.h"
#include "twShaderDataFrameSetup.h"
#include "twShaderDataFrameSwap.h"
#include "twShaderDataMarker.h"
#include "twShaderDataPointCloud.h"
#include "twShaderDataPointCloudIndex.h"
#include "twShaderDataScreenAxis.h"
#include "twShaderDataTriMeshIndex.h"
#include "twShaderDataTriMeshVisible.h"
#include "twVirtualKeys.h"
#include "twWidget.h"
#include "twWidgetData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <utility>

namespace {

// Slots of the records kept for later switching, in pass order.
constexpr int kSecondMeshIndex = 5;

// Values for targetKind in both mesh record types: in the pass list below the records with 0 start
// enabled, those with 1 start switched off.
constexpr int kTargetMeshes = 0;
constexpr int kTargetConstrained = 1;
constexpr int kClearBackground = 3;


}  // namespace

twToolWidgetAdaptor::twToolWidgetAdaptor(int objectKind, Variant variant) : twToolAdaptor(objectKind, variant) {}

// Deletes the records that went through add in BuildPassList. widgetRecord_ is not among them and
// stays with the derived tool.
twToolWidgetAdaptor::~twToolWidgetAdaptor()
{
  for (twShaderData* record : owned_)
    delete record;
}

bool twToolWidgetAdaptor::Enter(bool sameGroup)
{
  const bool result = twToolAdaptor::Enter(sameGroup);
  // A virtual call from the constructor would miss a derived tool's BuildPassList, so the list
  // waits for the first Enter; the id test keeps later ones from taking a second list.
  if (passListId_ == -1)
    BuildPassList();
  SetWidgetShown(true);
  return result;
}

void twToolWidgetAdaptor::Exit(bool sameGroup)
{
  SetWidgetShown(false);
  // The widget is hidden before the textures are marked, so whatever is redrawn afterwards finds
  // it hidden.
  InvalidateViewTextures();
  twToolAdaptor::Exit(sameGroup);
}

void twToolWidgetAdaptor::Resume()
{
  // The answer of SetRedrawMode can be ignored, since all views are redrawn in either case.
  if (passListId_ != -1)
    SetRedrawMode(passListId_);
  Redraw(twRedrawView::kAllNow);
}

void twToolWidgetAdaptor::Activate(int)
{
  if (passListId_ != -1)
    SetRedrawMode(passListId_);
  Redraw(twRedrawView::kAllQueued);
}

void twToolWidgetAdaptor::BuildPassList()
{
  twDisplayMgr* display = app_->GetDisplayMgr();
  passListId_ = display->GetFreePassListId();

  twPassList list;
  // A record passed to add is both owned and listed, and the order of the calls is the pass order.
  // Braced initializers are evaluated left to right, so the table below can rely on that.
  auto add = [&](twShaderData* record, bool enabled) {
    record->enabled = enabled;
    owned_.push_back(record);
    list.push_back(record);
    return record;
  };
  auto meshIndex = [](int target) {
    auto* r = new twShaderDataTriMeshIndex;
    r->targetKind = target;
    return r;
  };
  auto clear = [](int mode) {
    auto* r = new twShaderDataClearColor;
    r->clearMode = mode;
    return r;
  };
  auto visible = [](int target) {
    auto* r = new twShaderDataTriMeshVisible;
    r->targetKind = target;
    return r;
  };

  // The first kRecordCount records are the ones a tool may switch later.
  twShaderData* kept[kRecordCount] = {
      add(new twShaderDataFrameSetup, true),
      add(meshIndex(kTargetConstrained), false),
      add(new twShaderDataClearColor, false),
      add(new twShaderDataPointCloudIndex, false),
      add(new twShaderDataClearColor, false),
      add(meshIndex(kTargetMeshes), true),
      add(clear(kClearBackground), true),
      add(new twShaderDataDefaultLight, true),
      add(new twShaderDataBasicGrid, true),
      add(visible(kTargetMeshes), true),
      add(visible(kTargetConstrained), false),
      add(new twShaderDataPointCloud, false),
      add(new twShaderDataCurveDefault, true),
  };
  std::copy(std::begin(kept), std::end(kept), records_);

  if (!markerRecord_)
    markerRecord_ = add(new twShaderDataMarker, false);
  // Pushed without add, so it is not deleted here. The list is built once, so a derived tool must
  // set this record before its first Enter.
  if (widgetRecord_)
    list.push_back(widgetRecord_);
  add(new twShaderDataScreenAxis, true);
  add(new twShaderDataFrameSwap, true);

  display->SetPassList(passListId_, &list);
}

int twToolWidgetAdaptor::ButtonDownLeft(twVec2f pos)
{
  BeforeButtonDown();
  if (!WidgetShown()) {
    OtherButtonDown(pos);
    return 0;
  }
  const int view = app_->GetDisplayMgr()->GetActiveView();
  if (view != viewAtDown_)
    viewAtDown_ = view;

  twWidget* widget = GetWidget();
  // A refusal by the tool skips BeginDrag altogether, and on either failure the position and
  // matrix of the last successful press are kept.
  if (!AcceptButtonDown(pos) || !widget->BeginDrag(pos.x, pos.y))
    return 0;
  widget->GetPosition(&positionAtDown_);
  widget->GetMatrix(matrixAtDown_.m);
  twXformf atGrab;
  GetWidgetTransform(atGrab.m);
  dragStep_.Begin(atGrab);
  SetDragging();

  // Shift is tested first: Shift with Ctrl gives mode 1, Ctrl alone 2, neither 0. DragLeft does
  // not look at the keys again, so the choice made here lasts for the drag.
  if (IsModifierHeld(twModifierKey::Shift))
    SetWidgetModeShift();
  else if (IsModifierHeld(twModifierKey::Ctrl))
    SetWidgetModeCtrl();
  else
    SetWidgetModePlain();
  return 1;
}

int twToolWidgetAdaptor::DragLeft(twVec2f pos)
{
  if (!WidgetShown()) {
    OtherDrag(pos);
    return 0;
  }
  // The flag in the widget's record, not the tool's own dragging_, tells whether the press took
  // hold; moves after a refused press end here.
  if (!AcceptDrag(pos) || !GetWidgetData()->dragging)
    return 0;

  if (!GetWidget()->Drag(pos.x, pos.y))
    return 0;
  twXformf after;
  GetWidgetTransform(after.m);
  // A transform with no inverse is not handed on; the widget moved all the
  // same, so the view still follows it.
  twXformf delta;
  if (dragStep_.Next(after, delta))
    ApplyDelta(delta.m);
  RedrawTool(false);
  return 1;
}

int twToolWidgetAdaptor::ButtonUpLeft(twVec2f pos)
{
  if (!WidgetShown()) {
    OtherButtonUp(pos);
    return 0;
  }
  int handled = 0;
  if (AcceptButtonUp(pos) && GetWidgetData()->dragging) {
    // The hook runs before EndDrag, so an override can still read the state of the drag in
    // progress.
    BeforeEndDrag();
    GetWidget()->EndDrag();
    ClearDragging();
    RedrawAll();
    handled = 1;
  }
  // Also runs for a release that ended no drag, so an override must not assume there was one.
  AfterDrag();
  return handled;
}

void twToolWidgetAdaptor::SetWidgetModePlain()
{
  if (twWidget* widget = GetWidget())
    widget->SetMode(0);
}

void twToolWidgetAdaptor::SetWidgetModeShift()
{
  if (twWidget* widget = GetWidget())
    widget->SetMode(1);
}

void twToolWidgetAdaptor::SetWidgetModeCtrl()
{
  if (twWidget* widget = GetWidget())
    widget->SetMode(2);
}

void twToolWidgetAdaptor::SetWidgetShown(bool on)
{
  if (twWidgetData* data = GetWidgetData())
    data->shown = on;
}

// Default for a tool that supplies no transform: the matrix is the same at each step, so a tool
// that wants real deltas overrides this together with ApplyDelta.
void twToolWidgetAdaptor::GetWidgetTransform(float out[16])
{
  const twXformf identity;
  std::copy(std::begin(identity.m), std::end(identity.m), out);
}

bool twToolWidgetAdaptor::ApplyDelta(const float*) { return false; }

void twToolWidgetAdaptor::RedrawTool(bool allViews)
{
  // A drag step leaves the meshes' pick layer as it was: the step's frame
  // skips redrawing it.
  twShaderData* index = records_[kSecondMeshIndex];
  // Null until this class's BuildPassList has run; records_ is private, so an override that does
  // not call it leaves the slot empty.
  if (index)
    index->enabled = false;
  twDisplayMgr* display = app_->GetDisplayMgr();
  display->Redraw(allViews ? twRedrawView::kAllNow : display->GetActiveView());
  if (index)
    index->enabled = true;
}

void twToolWidgetAdaptor::RedrawAll() { Redraw(twRedrawView::kAllNow); }

bool twToolWidgetAdaptor::WidgetShown()
{
  twWidgetData* data = GetWidgetData();
  return data && data->shown;
}
