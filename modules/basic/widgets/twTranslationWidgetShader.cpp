/*
 * Draws a handle gizmo over the scene so that it keeps its size in pixels. Draw looks up the
 * widget, the display and the camera on each call and passes them to DrawGizmo, which has the
 * widget class compute the layout, draws the handles in model space scaled about the gizmo's
 * origin, and then draws the centre square in window pixels. The layout goes into the caller's
 * object, so Draw leaves the window points it used in LastLayout.
 */
#include "twTranslationWidgetShader.h"

#include "twApp.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twShaderDataTranslationWidget.h"
#include "twToolMgr.h"
#include "twWidgetMath.h"

#include <GL/gl.h>

#include <cmath>

namespace {

using twWidgetMath::ToDouble;

constexpr float kCubeHalf = 4.0f;  // pixels

}  // namespace

void twTranslationWidgetShader::DrawGizmo(twCamera* camera, int viewWidth, int viewHeight, twWidgetAdaptor& widget,
                                          twWidgetDrawing& drawing, twTranslationWidget::HandleLayout& layout,
                                          const float* factors, bool cubes)
{
  twWidgetData* data = widget.GetWidgetData();
  // Returns before SaveState, so there is no GL state to put back on this way out.
  if (!twTranslationWidget::Layout(camera, widget, layout))
    return;
  const twVec3d origin = layout.origin;
  twVec3d ends[3];
  for (int i = 0; i < 3; ++i) {
    const double factor = factors ? factors[i] : 1.0;
    // The lengths stay in pixels because the model-view scale below divides by perUnit: with 20
    // pixels per unit, a length of 100 ends 5 units from the origin. The factors stretch only what
    // is drawn, not layout.ends.
    ends[i] = origin + ToDouble(widget.TransformPoint(data->axes[i])) * (data->handleLength[i] * factor);
  }
  double perUnit = camera->GetPixelsPerUnit(origin);
  if (std::fabs(perUnit) < 1e-16)
    perUnit = 1e-16;

  const int active = data->activePart;
  bool enabled[3], shown[3];
  for (int i = 0; i < 3; ++i) {
    enabled[i] = widget.IsPartEnabled(twTranslationWidget::kXAxis + i);
    // In a drag only the active axis is shown, enabled or not; a handle whose end falls in the
    // centre square is left out in either case.
    shown[i] = (data->dragging ? active == twTranslationWidget::kXAxis + i : enabled[i]) && !layout.Hidden(i);
  }
  auto axis = [&](int i) {
    if (cubes) {
      twWidgetDrawing::Line(origin, ends[i]);
      twWidgetDrawing::SolidCube(ends[i], kCubeHalf);
    } else {
      twWidgetDrawing::Arrow(origin, ends[i]);
    }
  };

  drawing.SaveState();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // One model unit is one pixel at the centre.
  glTranslated(origin.x, origin.y, origin.z);
  glScaled(1.0 / perUnit, 1.0 / perUnit, 1.0 / perUnit);
  glTranslated(-origin.x, -origin.y, -origin.z);
  glLineWidth(1.0f);

  static constexpr float kDim[3][4] = {{0.4f, 0, 0, 0.5f}, {0, 0.4f, 0, 0.5f}, {0, 0, 0.4f, 0.5f}};
  static constexpr float kColour[3][4] = {{1.0f, 0, 0, 0.5f}, {0, 1.0f, 0, 0.5f}, {0, 0, 1.0f, 0.5f}};
  if (data->showGuides) {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (int i = 0; i < 3; ++i)
      if (enabled[i] && !shown[i]) {
        glColor4fv(kDim[i]);
        axis(i);
      }
  }
  // Blended without the depth test, the handles show faintly through whatever covers them; the
  // opaque pass that follows redraws the parts that pass the depth test.
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  for (int i = 0; i < 3; ++i)
    if (shown[i]) {
      glColor4fv(kColour[i]);
      axis(i);
    }
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  for (int i = 0; i < 3; ++i)
    if (shown[i]) {
      glColor3fv(kColour[i]);
      axis(i);
    }

  // glPopAttrib does not bring back matrices, so they are popped by hand, and before the pixel
  // projection pushes again: GL guarantees only two projection levels.
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();

  if (!data->dragging || active == twTranslationWidget::kCentre) {
    glDisable(GL_DEPTH_TEST);
    glColor3f(0.0f, 1.0f, 1.0f);
    twWidgetDrawing::PushPixelProjection(viewWidth, viewHeight);
    twWidgetDrawing::ScreenRect(layout.square.min.x, layout.square.min.y, layout.square.max.x, layout.square.max.y,
                                0.0);
    twWidgetDrawing::PopPixelProjection();
  }
  drawing.RestoreState();
}

void twTranslationWidgetShader::Draw(twShaderData* record, int)
{
  if (!app_ || !dynamic_cast<twShaderDataTranslationWidget*>(record) || !record->enabled)
    return;
  twToolMgr* tools = app_->GetToolMgr();
  auto* widget = dynamic_cast<twTranslationWidget*>(tools ? tools->GetWidget(kWidgetId) : nullptr);
  twDisplayMgr* display = GetDisplayMgr();
  twCamera* camera = display ? display->GetActiveCamera() : nullptr;
  if (!widget || !widget->GetWidgetData() || !widget->GetWidgetData()->shown || !camera)
    return;
  DrawGizmo(camera, display->GetActiveViewWidth(), display->GetActiveViewHeight(), *widget, drawing_,
            twTranslationWidget::LastLayout(), nullptr, false);
}
