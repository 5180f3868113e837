/*
 * Draws the axis widget in layers: dimmed guide axes, bright axes faintly through the scene, the
 * same axes solid where the depth test passes, and last the centre square. The widget supplies the
 * geometry and its record says what is shown, grabbed and dragged. Drawing also refreshes the
 * record's projected points through ProjectAxes, and the square is drawn from that result. The
 * early returns all come before SaveState, so each save is matched by the restore at the end.
 */
#include "twAxisWidgetShader.h"

#include "twApp.h"
#include "twAxisWidget.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twToolMgr.h"

#include <GL/gl.h>

namespace {

const float kAxisColours[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

// An axis is two segments from the point, to its far end and to the
// mirrored end: one line through the whole view.
void DrawAxis(const twVec3d& origin, const twVec3d& end)
{
  twWidgetDrawing::Line(origin, end);
  twWidgetDrawing::Line(origin, origin - (end - origin));
}

}  // namespace

void twAxisWidgetShader::Draw(twShaderData* data, int) { Draw(data, nullptr); }

void twAxisWidgetShader::Draw(twShaderData*, twAxisWidget* widget)
{
  twApp* app = GetApp();
  if (!widget) {
    twToolMgr* tools = app ? app->GetToolMgr() : nullptr;
    // The cast gives null when widget 6 is absent or of another class, and then nothing is drawn.
    widget = tools ? dynamic_cast<twAxisWidget*>(tools->GetWidget(twAxisWidget::kWidgetId)) : nullptr;
  }
  if (!widget)
    return;
  twAxisWidgetDataImpl* record = dynamic_cast<twAxisWidgetDataImpl*>(widget->GetWidgetData());
  twDisplayMgr* display = app ? app->GetDisplayMgr() : nullptr;
  twCamera* camera = display ? display->GetActiveCamera() : nullptr;
  if (!record || !record->shown || !camera)
    return;

  gl_.SaveState();
  glLineWidth(1.0f);

  twVec3d origin, ends[3];
  widget->GetAxisPoints(origin, ends);
  // Runs before the ends are shortened below, so the record gets the full ends, as it does from
  // Pick. It also rebuilds the centre box that is drawn last.
  widget->ProjectAxes(camera->GetScreenMatrix(nullptr, nullptr, nullptr), origin, ends);
  // The axes reach 1e20 units; the rasteriser loses such lines in single
  // precision.  Twice the view's perimeter in pixels, taken back to scene
  // units at the point, still runs out of the view on both sides.
  const double pixelsPerUnit = camera->GetPixelsPerUnit(origin);
  if (pixelsPerUnit > 0) {
    // A view of 1000 by 800 pixels at 10 pixels per unit gives 2 * 1800 / 10 = 360 units. Longer
    // axes are cut to that length along their own direction, shorter ones stay.
    const double reach = 2.0 * (display->GetActiveViewWidth() + display->GetActiveViewHeight()) / pixelsPerUnit;
    for (twVec3d& end : ends) {
      const twVec3d d = end - origin;
      const double length = d.Length();
      if (length > reach)
        end = origin + d * (reach / length);
    }
  }

  // Marks the axes drawn in full colour: all of them at rest or while the centre is dragged
  // without singleAxis, only the grabbed one while an axis is dragged.
  bool bright[3] = {true, true, true};
  const bool dragging = record->dragging;
  const int part = record->activePart;
  if (dragging) {
    bright[0] = bright[1] = bright[2] = false;
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (part == 0) {
      if (!record->singleAxis)
        bright[0] = bright[1] = bright[2] = true;
    } else if (part >= 2 && part <= 4) {
      // Part 3 gives index 1, the green y axis.
      const int i = part - 2;
      glColor4f(kAxisColours[i][0], kAxisColours[i][1], kAxisColours[i][2], 0.5f);
      DrawAxis(origin, ends[i]);
      bright[i] = true;
    }
    glDisable(GL_COLOR_MATERIAL);
  }

  if (record->showGuides && !record->singleAxis) {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (int i = 0; i < 3; ++i)
      if (!bright[i]) {
        // Guides keep their hue at 40 percent, so red becomes (0.4, 0, 0), and stay apart from the
        // bright axes.
        glColor4f(kAxisColours[i][0] * 0.4f, kAxisColours[i][1] * 0.4f, kAxisColours[i][2] * 0.4f, 0.5f);
        DrawAxis(origin, ends[i]);
      }
  }

  // Seen through the scene faintly, then solid where nothing hides it.
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  for (int i = 0; i < 3; ++i)
    if (bright[i]) {
      glColor4f(kAxisColours[i][0], kAxisColours[i][1], kAxisColours[i][2], 0.5f);
      DrawAxis(origin, ends[i]);
    }
  glDisable(GL_BLEND);
  // The solid pass needs the depth test back on; without it hidden stretches would look the same
  // as visible ones.
  glEnable(GL_DEPTH_TEST);
  for (int i = 0; i < 3; ++i)
    if (bright[i]) {
      glColor4f(kAxisColours[i][0], kAxisColours[i][1], kAxisColours[i][2], 1.0f);
      DrawAxis(origin, ends[i]);
    }

  // While an axis is dragged the square is left out, as the centre is not what is being moved.
  if (!dragging || part == 0) {
    // The box is in window pixels, so it needs this projection, which is popped again before the
    // GL state is restored.
    twWidgetDrawing::PushPixelProjection(display->GetActiveViewWidth(), display->GetActiveViewHeight());
    glDisable(GL_DEPTH_TEST);
    glColor3f(0.0f, 1.0f, 1.0f);
    const twBox2d& box = record->centreBox;
    twWidgetDrawing::ScreenRect(box.min.x, box.min.y, box.max.x, box.max.y, 0.0);
    glEnable(GL_DEPTH_TEST);
    twWidgetDrawing::PopPixelProjection();
  }

  gl_.RestoreState();
}
