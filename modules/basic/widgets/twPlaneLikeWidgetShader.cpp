/*
 * Shared drawing frame for widgets whose handles lie on a plane. Draw() finds the widget, checks
 * that record and widget data are of the subclass's kind and switched on, then runs the three
 * drawing steps with the GL state saved around them. The steps take no arguments and reach the
 * widget through widget_, so they must run from inside Draw(). The remaining helpers turn part and
 * sub-part numbers into plane handle points and draw outline, grabbed handle and rotation circle.
 */
#include "twPlaneLikeWidgetShader.h"

#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPlaneWidgetData.h"
#include "twShaderData.h"
#include "twToolMgr.h"
#include "twWidget.h"
#include "twWidgetData.h"

#include <GL/gl.h>

#include <algorithm>

namespace {

constexpr int kBodyPart = 0;
constexpr int kCornerPart = 8;
constexpr int kUEdgePart = 10;
constexpr int kVEdgePart = 11;
constexpr int kUAxisSubPart = 4;
constexpr int kVAxisSubPart = 5;

}  // namespace

// The flags are ignored; a null widget makes the other overload look one up by WidgetId().
void twPlaneLikeWidgetShader::Draw(twShaderData* data, int) { Draw(data, static_cast<twWidget*>(nullptr)); }

void twPlaneLikeWidgetShader::Draw(twShaderData* data, twWidget* widget)
{
  if (!app_)
    return;
  // A GateFlag() of 0 means the subclass has no gate and is not held back by a flag.
  if (const int gate = GateFlag(); gate != 0 && !app_->GetBooleanFlag(gate))
    return;
  if (!widget)
    if (twToolMgr* tools = app_->GetToolMgr())
      widget = tools->GetWidget(WidgetId());
  // Set before the checks and the drawing steps, because WidgetData() and the helpers read widget_
  // instead of taking a parameter.
  widget_ = widget;
  record_ = data;
  if (!data || !IsOwnRecord(data) || !data->enabled || !widget)
    return;
  const twWidgetData* record = widget->GetWidgetData();
  if (!record || !IsOwnWidgetData(record) || !record->shown)
    return;

  // The steps change colour, line width, point size and depth test freely, and the restore keeps
  // that from leaking into later drawing. The body goes first so that the handles are drawn over
  // it.
  state_.SaveState();
  DrawBody();
  DrawHandles();
  DrawRotationGuide();
  state_.RestoreState();
}

twWidgetData* twPlaneLikeWidgetShader::WidgetData() const { return widget_ ? widget_->GetWidgetData() : nullptr; }

twAnalyticSurfaceMgr* twPlaneLikeWidgetShader::Analytics() const
{
  twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
  return database ? database->GetAnalyticSurfaceMgr() : nullptr;
}

// Corner sub-parts run from 1 to 4, so sub-part 3 reads entry 2 and gives handle 3. On false,
// handle is left untouched.
bool twPlaneLikeWidgetShader::CornerOfSubPart(int subPart, int& handle)
{
  static constexpr int kCorners[4] = {0, 2, 3, 1};
  if (subPart < 1 || subPart > 4)
    return false;
  handle = kCorners[subPart - 1];
  return true;
}

// Edge sub-parts run from 0 to 3, unlike the corners. Sub-part 2, the vmax edge, gives handles 3
// and 1.
bool twPlaneLikeWidgetShader::EdgeOfSubPart(int subPart, int& handleA, int& handleB)
{
  // umax, umin, vmax, vmin edge.
  static constexpr int kEdges[4][2] = {{2, 3}, {0, 1}, {3, 1}, {0, 2}};
  if (subPart < 0 || subPart > 3)
    return false;
  handleA = kEdges[subPart][0];
  handleB = kEdges[subPart][1];
  return true;
}

void twPlaneLikeWidgetShader::DrawPlaneHandles(const twPlane3d& plane, bool withAxes) const
{
  const twWidgetData* data = WidgetData();
  if (!data || !data->dragging)
    return;
  const int part = widget_->GetActivePart();
  const int subPart = widget_->GetSubPart();
  if (part == kBodyPart) {
    // In mode 0 a grabbed body shows no axis; in other modes the axis named by the sub-part is
    // marked.
    if (!withAxes || widget_->GetMode() == 0)
      return;
    glLineWidth(4.0f);
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    if (subPart == kUAxisSubPart)
      twWidgetDrawing::PlaneEdge(plane, 4, 5);
    else if (subPart == kVAxisSubPart)
      twWidgetDrawing::PlaneEdge(plane, 6, 7);
  } else if (part == kCornerPart) {
    glPointSize(3.0f);
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    if (int corner = 0; CornerOfSubPart(subPart, corner))
      twWidgetDrawing::Point(plane.GetHandlePoint(corner));
  } else if (part == kUEdgePart || part == kVEdgePart) {
    glLineWidth(4.0f);
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    if (int a = 0, b = 0; EdgeOfSubPart(subPart, a, b))
      twWidgetDrawing::PlaneEdge(plane, a, b);
  }
}

void twPlaneLikeWidgetShader::DrawPlaneRotationGuide(const twPlane3d& plane) const
{
  glLineWidth(1.0f);
  glColor4f(0.7f, 0.0f, 0.0f, 1.0f);
  const auto* data = dynamic_cast<const twPlaneWidgetData*>(WidgetData());
  // The circle belongs to mode 0 only. Colour and line width above are set even when nothing is
  // drawn.
  if (!data || !data->dragging || widget_->GetMode() != 0)
    return;
  const int part = widget_->GetActivePart();
  const int subPart = widget_->GetSubPart();
  // The handle whose distance from the origin is the radius: the grabbed
  // corner, or the axis end in the middle of the grabbed edge.
  static constexpr int kEdgeMiddles[4] = {5, 4, 7, 6};
  // Handles 0 to 3 are corners and 4 to 7 axis ends. A grab of the umax edge, sub-part 0, gives
  // handle 5, the middle of that edge.
  int handle = -1;
  if (part == kCornerPart) {
    if (!CornerOfSubPart(subPart, handle))
      return;
  } else if (part == kUEdgePart || part == kVEdgePart) {
    if (subPart < 0 || subPart > 3)
      return;
    handle = kEdgeMiddles[subPart];
  } else {
    return;
  }
  const double r = plane.GetHandleDistance(handle);
  const twPlane3d& reference = data->reference;
  // The radius follows the plane as it is now, while centre and axes come from the reference plane
  // in the widget's data.
  twWidgetDrawing::Circle(reference.origin, reference.uAxis, reference.vAxis, r);
}

void twPlaneLikeWidgetShader::DrawOutline(const twPlane3d& plane, float highlightGrey, bool withCubes) const
{
  // widget_ is used without a null check here, which holds because Draw() returns before the
  // drawing steps when there is no widget.
  const bool highlighted = widget_->IsHighlighted();
  if (highlighted) {
    glLineWidth(2.0f);
    glColor4f(highlightGrey, highlightGrey, highlightGrey, 1.0f);
  } else {
    glLineWidth(1.0f);
    glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
  }
  twWidgetDrawing::PlaneOutline(plane);
  if (withCubes) {
    // The thickness handles at both ends of the normal.
    const double s = 0.05 * std::min(plane.umax, plane.vmax);
    // s is half the cube's side, taken from the smaller extent: umax 2 and vmax 4 give 0.1, a cube
    // 0.2 wide. The cubes follow the coordinate axes, not the plane's.
    const twVec3d half(s, s, s);
    for (const twVec3d& centre : {plane.origin + plane.normal * plane.wmax, plane.origin - plane.normal * plane.wmax})
      DrawWireBox(twBox3d(centre - half, centre + half));
  }
  if (highlighted) {
    glPointSize(3.0f);
    twWidgetDrawing::PlaneCorners(plane);
  }
}
