/*
 * Draws the box, its curve and its handles as a flat overlay in window pixels. The checks come
 * first, so nothing in OpenGL is touched unless the record, the widget and the active view all
 * allow drawing. After that the set-up steps nest: draw buffer, saved state, pixel projection.
 * They are undone in the reverse order at the end, so a return added in between would leave them
 * in force.
 */
#include "twScreenBoxWidgetShader.h"

#include "twApp.h"
#include "twDisplayMgr.h"
#include "twScreenBoxWidget.h"
#include "twShaderDataScreenBoxWidget.h"
#include "twToolMgr.h"

#include <GL/gl.h>

#include <vector>

namespace {

constexpr int kCurvePoints = 20;
constexpr double kBoxMargin = 3.0;  // pixels
constexpr int kViewFlags = 10;      // the record holds flags for views 0 to 9

}  // namespace

void twScreenBoxWidgetShader::Draw(twShaderData* data, int)
{
  auto* record = dynamic_cast<twShaderDataScreenBoxWidget*>(data);
  twDisplayMgr* display = GetDisplayMgr();
  twToolMgr* tools = app_ ? app_->GetToolMgr() : nullptr;
  if (!record || !record->enabled || !display || !tools)
    return;
  twWidget* widget = tools->GetWidget(kWidgetId);
  auto* box = widget ? dynamic_cast<twScreenBoxWidgetData*>(widget->GetWidgetData()) : nullptr;
  if (!box || !box->shown)
    return;
  const int view = display->GetActiveView();
  // The range test has to come first, as the view number is used as an index into the flags.
  if (view < 0 || view >= kViewFlags || !record->inView[view])
    return;
  const auto& keys = box->profile.Keys();
  // The code below reads the first and last keys and samples the curve between keys, which takes
  // at least two.
  if (keys.size() < 2)
    return;

  // The buffer is chosen before the state is saved, so the attribute pop
  // does not undo it; it is put back by hand at the end.
  GLint previousBuffer = GL_BACK;
  glGetIntegerv(GL_DRAW_BUFFER, &previousBuffer);
  // Mode 1 draws into the front buffer and mode 2 into the back buffer; other values leave the
  // current choice alone.
  const bool chooseBuffer = record->bufferMode == 1 || record->bufferMode == 2;
  if (chooseBuffer) {
    // Lets the commands already issued complete before drawing moves to another buffer.
    glFinish();
    glDrawBuffer(record->bufferMode == 1 ? GL_FRONT : GL_BACK);
  }

  drawing_.SaveState();
  glDisable(GL_DEPTH_TEST);
  twWidgetDrawing::PushPixelProjection(display->GetActiveViewWidth(), display->GetActiveViewHeight());

  glColor3f(1.0f, 1.0f, 1.0f);
  twWidgetDrawing::ScreenRect(box->box[0], box->box[1], box->box[2], box->box[3], kBoxMargin);

  glColor3f(1.0f, 0.0f, 0.0f);
  std::vector<twVec2f> curve;
  box->profile.SampleSegment(1, kCurvePoints, curve);
  glBegin(GL_LINE_STRIP);
  for (const twVec2f& p : curve)
    glVertex2f(p.x, p.y);
  glEnd();
  const twBezierKey& first = keys.front();
  const twBezierKey& last = keys.back();
  // GL_LINES takes the vertices in pairs, so this gives two separate lines, each from an end point
  // to its handle.
  glBegin(GL_LINES);
  glVertex2f(first.x, first.y);
  glVertex2f(first.out_x, first.out_y);
  glVertex2f(last.x, last.y);
  glVertex2f(last.in_x, last.in_y);
  glEnd();
  glPointSize(3.0f);
  glBegin(GL_POINTS);
  glVertex2f(first.out_x, first.out_y);
  glVertex2f(last.in_x, last.in_y);
  glEnd();

  twWidgetDrawing::PopPixelProjection();
  drawing_.RestoreState();
  if (chooseBuffer)
    glDrawBuffer(static_cast<GLenum>(previousBuffer));
}
