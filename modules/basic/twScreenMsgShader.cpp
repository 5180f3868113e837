#include "twScreenMsgShader.h"

#include "twApp.h"
#include "twDisplayMgr.h"
#include "twFrontBuffer.h"
#include "twOverlay2D.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

constexpr float kBarHeight = 13.0f;

bool HasText(const char* text) { return text && *text; }

void Black() { glColor3f(0.0f, 0.0f, 0.0f); }

// Progress, else status line 0.
void DrawProgress(twApp* app, float width)
{
  const int range = app->GetProgressRange();
  if (range > 0) {
    // A range is set before the first step is reported (progress -1): the
    // bar then stands at 0, not below it.
    const int position = std::clamp(app->GetProgress(), 0, range);
    glColor3f(0.7f, 0.7f, 0.7f);
    twOverlay2D::FillRect2D(0.0f, 0.0f, width * static_cast<float>(position) / static_cast<float>(range), kBarHeight);
    Black();
    // Whole percents in integers: 29 of 100 is 29%, which 0.29 * 100 in
    // floating point is not quite.
    const auto percent = static_cast<int>(int64_t{position} * 100 / range);
    twOverlay2D::DrawText2D("processing: " + std::to_string(percent) + "%", 5.0f, 1.0f);
  } else if (const char* line = app->GetStatusText(0); HasText(line)) {
    Black();
    twOverlay2D::DrawText2D(line, 6.0f, 1.0f);
  }
}

// The error line on red, else status line 1.
void DrawStatus(twApp* app, float width, float x0)
{
  if (const char* error = app->GetStatusText(2); HasText(error)) {
    glColor3f(1.0f, 0.0f, 0.0f);
    twOverlay2D::FillRect2D(0.0f, 0.0f, width - 1.0f, kBarHeight);
    glColor3f(1.0f, 1.0f, 1.0f);
    twOverlay2D::DrawText2D(error, x0 + 5.0f, 1.0f);
  } else if (const char* line = app->GetStatusText(1); HasText(line)) {
    Black();
    twOverlay2D::DrawText2D(line, x0 + 5.0f, 1.0f);
  }
}

}  // namespace

void twScreenMsgShader::Draw(twShaderData*, int)
{
  twDisplayMgr* display = GetDisplayMgr();
  if (!app_ || !display)
    return;
  const int views = display->GetNumVisibleViews(), view = display->GetActiveView();
  const bool progress = views == 1 || (views == 4 && view == 2);
  const bool status = views == 1 || (views == 4 && view == 3);
  if (!progress && !status)
    return;
  const auto width = static_cast<float>(display->GetActiveViewWidth());

  // First: it makes the view's context current, and on a window it draws
  // the kept frame with matrices of its own, which must not be stacked on
  // the overlay's.  Nothing to draw on: no bar.
  if (!twFrontBuffer::Begin(display))
    return;
  twOverlay2D::Begin2DOverlay(display);
  const bool colorMaterial = glIsEnabled(GL_COLOR_MATERIAL) == GL_TRUE;
  const bool lighting = glIsEnabled(GL_LIGHTING) == GL_TRUE;
  const bool depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
  GLboolean depthMask = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  GLfloat lineWidth = 1.0f;
  glGetFloatv(GL_LINE_WIDTH, &lineWidth);
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glLineWidth(1.0f);
  glDepthMask(GL_FALSE);

  glColor3f(1.0f, 1.0f, 1.0f);
  twOverlay2D::FillRect2D(0.0f, 0.0f, width, kBarHeight);
  if (progress)
    DrawProgress(app_, width);
  if (status)
    DrawStatus(app_, width, views == 4 ? 1.0f : 0.35f * width);

  if (colorMaterial)
    glEnable(GL_COLOR_MATERIAL);
  if (lighting)
    glEnable(GL_LIGHTING);
  if (depthTest)
    glEnable(GL_DEPTH_TEST);
  glDepthMask(depthMask);
  glLineWidth(lineWidth);
  twOverlay2D::End2DOverlay();
  twFrontBuffer::End(display, GL_BACK);
}
