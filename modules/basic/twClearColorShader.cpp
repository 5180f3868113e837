/*
 * Draws the background pass in fixed-function OpenGL. Draw takes the clear mode and target buffer
 * from its record, and the colour from the record or from application flags. In gradient mode it
 * hands over to DrawGradient before any depth clear. A record of another type, or no application,
 * leaves GL untouched.
 */
#include "twClearColorShader.h"

#include "twApp.h"
#include "twDisplayMgr.h"
#include "twOverlay2D.h"
#include "twShaderDataClearColor.h"
#include "twVec3.h"

#include <GL/gl.h>

namespace {

constexpr int kBackgroundModeFlag = 0x20073;
constexpr int kFlatColourFlag = 0x60000;
constexpr int kGradientBottomFlag = 0x60001;
constexpr int kGradientTopFlag = 0x60002;

enum ClearKind { kNothing = 0, kColour = 1, kDepth = 2, kColourAndDepth = 3, kWhite = 4, kWhiteAndDepth = 5 };

void DrawGradient(twApp* app, twDisplayMgr* display)
{
  const twVec3f bottom = app->GetVec3fFlag(kGradientBottomFlag);
  const twVec3f top = app->GetVec3fFlag(kGradientTopFlag);
  // Without a display the size is 0 by 0, so the strip has no area and paints nothing.
  const auto width = static_cast<float>(display ? display->GetActiveViewWidth() : 0);
  const auto height = static_cast<float>(display ? display->GetActiveViewHeight() : 0);
  twOverlay2D::Begin2DOverlay(display);
  glPushAttrib(0xFFFFF);
  glShadeModel(GL_SMOOTH);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  // glClear obeys the depth mask too, so the glPopAttrib below must restore it before Draw clears
  // depth.
  glDepthMask(GL_FALSE);
  glBegin(GL_TRIANGLE_STRIP);
  glColor3f(bottom.x, bottom.y, bottom.z);
  glVertex2f(0.0f, 0.0f);
  glVertex2f(width, 0.0f);
  // The strip's second pair of vertices takes the other colour, and smooth shading blends the two
  // along the height.
  glColor3f(top.x, top.y, top.z);
  glVertex2f(0.0f, height);
  glVertex2f(width, height);
  glEnd();
  glFlush();
  glPopAttrib();
  twOverlay2D::End2DOverlay();
}

}  // namespace

void twClearColorShader::Draw(twShaderData* data, int)
{
  auto* record = dynamic_cast<twShaderDataClearColor*>(data);
  if (!record || !app_)
    return;
  const int kind = record->clearMode;
  // A depth-only clear returns here, before the draw buffer is chosen, so the current one stays
  // selected.
  if (kind == kDepth) {
    glClear(GL_DEPTH_BUFFER_BIT);
    return;
  }
  // Values other than 0 and 1 keep the current draw buffer.
  if (record->drawBuffer == 0) {
    glFinish();
    glDrawBuffer(GL_BACK);
  } else if (record->drawBuffer == 1) {
    glFinish();
    glDrawBuffer(GL_FRONT);
  }

  if (kind == kWhite) {
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  } else if (kind != kNothing) {
    // A gradient background is drawn, not cleared to: the colour buffer is
    // then left alone and only depth is cleared below.
    bool colourSet = false;
    // With a background mode other than 0 or 1, colourSet stays false: kColour then clears nothing
    // and kColourAndDepth only depth.
    if (record->useBackgroundFlags) {
      const int mode = app_->GetLongFlag(kBackgroundModeFlag);
      if (mode == 0) {
        const twVec3f colour = app_->GetVec3fFlag(kFlatColourFlag);
        glClearColor(colour.x, colour.y, colour.z, 0.0f);
        colourSet = true;
      } else if (mode == 1) {
        DrawGradient(app_, GetDisplayMgr());
      }
    } else {
      glClearColor(record->color[0], record->color[1], record->color[2], record->color[3]);
      colourSet = true;
    }
    switch (kind) {
      case kColour:
        if (colourSet)
          glClear(GL_COLOR_BUFFER_BIT);
        break;
      case kColourAndDepth:
        glClear(colourSet ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_DEPTH_BUFFER_BIT);
        break;
      case kWhiteAndDepth:
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(colourSet ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT);
        break;
      default:
        break;
    }
  }
  glFlush();
  // Takes one pending GL error off and drops it.
  glGetError();
}
