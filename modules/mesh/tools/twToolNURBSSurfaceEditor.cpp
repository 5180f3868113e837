/*
 * Lets the user reshape the last selected composite surface by pulling one of its points with the
 * translation widget. Pick stores the surface index and the parameter pair (pickU, pickV), and
 * ApplyDragIncrement reads them back on each drag step, so a drag needs an earlier pick to have
 * any effect. In the index and parameter fields -1 means that nothing is chosen. Arrow keys work
 * on a separate pair, controlU and controlV, and move the widget to that control point. Mouse
 * motion and ReportCounts only send messages and leave the edit state alone.
 */
#include "twToolNURBSSurfaceEditor.h"

#include "theUpdateAppearanceFunc.h"
#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twCompSurfaceMgr.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twMsg.h"
#include "twNURBSSurface.h"
#include "twPatchMgr.h"
#include "twShaderDataTranslationWidget.h"
#include "twTaskMgr.h"
#include "twVirtualKeys.h"
#include "twWidget.h"
#include "twWidgetData.h"

#include <list>

// Named: the sources of the module share unity batches.
namespace nurbs_surface_editor {

constexpr int kTranslationWidget = 0;
constexpr int kWalkAll = 0;
constexpr int kBothKinds = 0;
// The layers of the active view whose textures a drag step makes stale.
constexpr int kDragTextureLayers = 8;

constexpr uint16_t kMsgSurfacePoint = 16;
// First of six consecutive codes: ReportCounts adds k = 0 to 5 and so sends 43 to 48. The order of
// its values has to match the order of these codes.
constexpr uint16_t kMsgFirstPatchProperty = 43;

}  // namespace nurbs_surface_editor

twToolNURBSSurfaceEditor::twToolNURBSSurfaceEditor(int objectKind) : twToolMeshManipulator(objectKind) {}

// Defined here because the header only forward-declares the record type, and unique_ptr needs the
// complete type to delete it.
twToolNURBSSurfaceEditor::~twToolNURBSSurfaceEditor() = default;

bool twToolNURBSSurfaceEditor::Enter(bool sameGroup)
{
  const bool answer = twToolMeshManipulator::Enter(sameGroup);
  // Without a composite-surface manager the appearance pass is skipped, and the base class's
  // answer is still returned.
  if (twCompSurfaceMgr* surfaces = DataBaseMgr()->GetCompSurfaceMgr()) {
    theUpdateAppearanceFunc update;
    surfaces->ApplyCompSurfaceFunc(&update, nurbs_surface_editor::kWalkAll, nurbs_surface_editor::kBothKinds, true);
  }
  SetRedrawMode(lists.mainList);
  return answer;
}

// --- Render records -----------------------------------------------------------------------------

void twToolNURBSSurfaceEditor::BeforeBuildMainList()
{
  widget_id_ = nurbs_surface_editor::kTranslationWidget;
  // The record is created on the first build and reused afterwards; its enabled and per-view
  // switches are set again on each build.
  if (!widgetRecord_)
    widgetRecord_ = std::make_unique<twShaderDataTranslationWidget>();
  widgetRecord_->enabled = true;
  for (bool& inView : widgetRecord_->inView)
    inView = true;
  // A borrowed pointer: widgetRecord_ keeps the ownership, so the record must not be replaced
  // while extraMainRecord still refers to it.
  extraMainRecord = widgetRecord_.get();
}

// The translation widget's shader draws the tool manager's widget 0, which
// is this tool's: the record needs no widget of its own.
void twToolNURBSSurfaceEditor::AfterBuildLists() {}

// --- Picks --------------------------------------------------------------------------------------

twNURBSSurface* twToolNURBSSurfaceEditor::EditedNURBS()
{
  // The surface is looked up by index on each call instead of being kept as a pointer. The result
  // is null when there is no manager or no edited surface, so callers have to test it.
  twCompSurfaceMgr* surfaces = DataBaseMgr()->GetCompSurfaceMgr();
  return surfaces && editSurface != -1 ? surfaces->GetNURBSSurface(editSurface) : nullptr;
}

void twToolNURBSSurfaceEditor::Pick(float x, float y, bool setShown)
{
  // Everything is reset before the first early return, so a failed pick cannot leave an older
  // point behind for the next drag to move.
  editSurface = controlU = controlV = -1;
  pickU = pickV = -1.0f;
  twWidgetData* data = GetWidgetData();
  twCompSurfaceMgr* surfaces = DataBaseMgr()->GetCompSurfaceMgr();
  const std::list<int>* selected = surfaces ? surfaces->GetSelectionList() : nullptr;
  if (!selected || selected->empty()) {
    if (setShown && data)
      data->shown = false;
    return;
  }
  if (setShown && data)
    data->shown = true;
  // Set before the ray test, so a press beside the surface still leaves it as the edited one. Only
  // pickU and pickV stay at -1 in that case.
  editSurface = selected->back();

  // OnMouseMotion writes to the same pickData, so all the inputs are filled in again before each
  // run.
  pickData.wantUV = true;
  pickData.x = x;
  pickData.y = y;
  const bool ran = app_->GetTaskMgr()->RunTask(twTaskDataTriangleInfo::kTaskId, &pickData);
  if (!ran || !pickData.hit || !pickData.faceHit || !pickData.uvValid)
    return;
  // Texture coordinates of another surface (an earlier selected one, a
  // mesh behind) name no point of the edited one: a drag would move the
  // edited surface at a spot the user never picked.
  if (!surfaces->IsSurfaceMember(editSurface, pickData.meshIndex))
    return;
  pickU = static_cast<float>(pickData.uvU);
  pickV = static_cast<float>(pickData.uvV);
  twNURBSSurface* nurbs = surfaces->GetNURBSSurface(editSurface);
  // The widget goes to the point evaluated from (u, v), not to the hit position in pickData, so
  // the drag begins at the very point that MovePoint will be asked to move.
  const twVec3f at = nurbs ? nurbs->EvaluatePoint(pickU, pickV) : twVec3f(0.0f, 0.0f, 0.0f);
  if (twWidget* widget = GetWidget()) {
    widget->SetPosition(at.x, at.y, at.z);
    widget->ResetMatrix();
  }
}

void twToolNURBSSurfaceEditor::ReportSelection(float x, float y) { Pick(x, y, true); }

// Hides the widget only while no surface is edited; with an edited surface its visibility stays as
// it was.
void twToolNURBSSurfaceEditor::OnSelectionBoxShown()
{
  if (editSurface != -1)
    return;
  if (twWidgetData* data = GetWidgetData())
    data->shown = false;
}

bool twToolNURBSSurfaceEditor::OnWidgetMissed(float x, float y) { return OnButtonDownWithoutWidget(x, y); }

bool twToolNURBSSurfaceEditor::OnButtonDownWithoutWidget(float x, float y)
{
  // False leaves the widget's visibility untouched. The answer below depends on the selection
  // alone, so it is true even when the press hit no point of the surface.
  Pick(x, y, false);
  return editSurface != -1;
}

bool twToolNURBSSurfaceEditor::OnButtonDownWithoutWidgetAfter(float, float)
{
  if (editSurface == -1)
    if (twWidgetData* data = GetWidgetData())
      data->shown = false;
  return false;
}

// --- The drag -----------------------------------------------------------------------------------

// The widget stands for no transform of its own: each step reads where the
// widget's moving point is.
void twToolNURBSSurfaceEditor::GetWidgetTransform(twXformf& out) { out = twXformf(); }

// Ignores the increment and uses the widget's absolute position, so rounding errors do not add up
// over a long drag. It answers true even when there was nothing to move.
bool twToolNURBSSurfaceEditor::ApplyDragIncrement(const twXformf&)
{
  twNURBSSurface* nurbs = EditedNURBS();
  twWidget* widget = GetWidget();
  if (!nurbs || !widget)
    return true;
  twVec3d moving;
  widget->GetDragPosition(&moving);
  // Exact comparison works here because -1 is assigned as a marker and never computed.
  if (pickU != -1.0f && pickV != -1.0f) {
    const float target[3] = {static_cast<float>(moving.x), static_cast<float>(moving.y),
                             static_cast<float>(moving.z)};
    nurbs->MovePoint(pickU, pickV, target);
  }
  // The refreshes follow MovePoint so that they work from the changed surface: first the full 0 to
  // 1 parameter square, then the tessellation and the control net.
  nurbs->RefreshRect(0.0f, 0.0f, 1.0f, 1.0f);
  nurbs->RefreshTessellation(-1);
  nurbs->RefreshControlNet(-1);
  return true;
}

// The surface followed every step: nothing is left to apply.
bool twToolNURBSSurfaceEditor::FinishWidgetEdit(float, float) { return true; }

void twToolNURBSSurfaceEditor::Refresh(bool allViews)
{
  twDisplayMgr* display = app_->GetDisplayMgr();
  if (allViews) {
    display->Redraw(twRedrawView::kAllNow);
    return;
  }
  // In the one-view case the stale textures are dropped before the redraw, which would otherwise
  // be able to show the shape from before the step.
  if (tw2DImageMgr* images = DataBaseMgr()->Get2DImageMgr())
    images->InvalidateViewTextures(nurbs_surface_editor::kDragTextureLayers);
  display->Redraw(display->GetActiveView());
}

void twToolNURBSSurfaceEditor::RedrawSelection(bool allViews)
{
  twDisplayMgr* display = app_->GetDisplayMgr();
  display->Redraw(allViews ? twRedrawView::kAllNow : display->GetActiveView());
}

// --- Status, keys and the patch report ----------------------------------------------------------

int twToolNURBSSurfaceEditor::OnMouseMotion(twVec2f pos)
{
  // Shares pickData with Pick but leaves editSurface, pickU and pickV alone, so hovering cannot
  // change what a drag moves.
  pickData.wantUV = true;
  pickData.x = pos.x;
  pickData.y = pos.y;
  if (!app_->GetTaskMgr()->RunTask(twTaskDataTriangleInfo::kTaskId, &pickData))
    return 0;
  if (!pickData.hit || !pickData.faceHit || !pickData.uvValid)
    return 0;
  // Slots 0 to 2 carry the position and slots 3 and 4 carry (u, v). Nothing is sent when the
  // cursor is over no face with valid texture coordinates.
  twMsg msg(twMsg::kStatus, nurbs_surface_editor::kMsgSurfacePoint);
  msg.SetFloat(0, static_cast<float>(pickData.point.x));
  msg.SetFloat(1, static_cast<float>(pickData.point.y));
  msg.SetFloat(2, static_cast<float>(pickData.point.z));
  msg.SetFloat(3, static_cast<float>(pickData.uvU));
  msg.SetFloat(4, static_cast<float>(pickData.uvV));
  app_->SendMsg(&msg);
  return 0;
}

int twToolNURBSSurfaceEditor::OnCommand(int command, int action)
{
  const bool arrow = command == twToolCommand::Up || command == twToolCommand::Down ||
                     command == twToolCommand::Left || command == twToolCommand::Right;
  if (!arrow)
    return twToolMeshManipulator::OnCommand(command, action);
  // Arrow keys are answered with 1 even when there is nothing to step, which keeps them from the
  // base class. Anything but a key press also ends here.
  if (action != twKeyAction::Down || editSurface == -1 || controlU == -1 || controlV == -1)
    return 1;
  twNURBSSurface* nurbs = EditedNURBS();
  if (!nurbs)
    return 1;
  const int nu = nurbs->GetNumControlPointsU();
  const int nv = nurbs->GetNumControlPointsV();
  // The border rows and columns are never reached.
  int u = controlU, v = controlV;
  switch (command) {
    case twToolCommand::Up: ++u; break;
    case twToolCommand::Down: --u; break;
    case twToolCommand::Right: ++v; break;
    default: --v; break;
  }
  // With nu = 5, u may be 1 to 3: Up from 3 gives 4, which is refused, and controlU stays 3. With
  // fewer than three control points in a direction the range is empty and no step succeeds.
  if (u < 1 || u > nu - 2 || v < 1 || v > nv - 2)
    return 1;
  controlU = u;
  controlV = v;
  const twVec3f at = nurbs->GetControlPoint(controlU, controlV);
  if (twWidget* widget = GetWidget()) {
    widget->SetPosition(at.x, at.y, at.z);
    widget->ResetMatrix();
  }
  Redraw(twRedrawView::kAllQueued);
  return 1;
}

void twToolNURBSSurfaceEditor::ReportCounts()
{
  twPatchMgr* patches = DataBaseMgr()->GetPatchMgr();
  const std::list<int>* selected = patches ? patches->GetSelectionList() : nullptr;
  if (!selected)
    return;
  // Walks from the newest selection backwards and reports the first entry that has a NURBS
  // surface; the return after the six messages keeps older entries from being reported too.
  for (auto it = selected->rbegin(); it != selected->rend(); ++it) {
    twNURBSSurface* nurbs = patches->GetNURBSSurface(*it);
    if (!nurbs)
      continue;
    const int values[6] = {nurbs->GetDegreeU(),           nurbs->GetDegreeV(), nurbs->GetNumControlPointsU(),
                           nurbs->GetNumControlPointsV(), nurbs->GetNumKnotsU(), nurbs->GetNumKnotsV()};
    for (int k = 0; k < 6; ++k) {
      const twMsg msg = twMsg::Ints(twMsg::kNotice, static_cast<uint16_t>(nurbs_surface_editor::kMsgFirstPatchProperty + k),
                                    values[k]);
      app_->SendMsg(&msg);
    }
    return;
  }
}
