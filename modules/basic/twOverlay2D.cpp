/*
 * Sets up pixel coordinates over a view and draws text and rectangles in them. Start and Finish
 * bracket a series through started_, so repeated calls push and pop the matrices once; the static
 * begin and end calls keep no such record and must be paired by the caller. A GL context has to be
 * current throughout.
 */
#include "twOverlay2D.h"

#include "twDisplayMgr.h"

#include <GL/gl.h>

#include <cstring>

namespace {

constexpr GLuint kArialLists = 2000;
constexpr GLuint kSystemLists = 1000;

}  // namespace

void twOverlay2D::Begin2DOverlay(twDisplayMgr* display)
{
  const int width = display ? display->GetActiveViewWidth() : 0;
  const int height = display ? display->GetActiveViewHeight() : 0;
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0.0, width, 0.0, height, -1000.0, 1000.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}

void twOverlay2D::End2DOverlay()
{
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void twOverlay2D::Start()
{
  if (started_)
    return;
  Begin2DOverlay(display_);
  started_ = true;
  glGetError();
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
}

void twOverlay2D::Finish()
{
  if (!started_)
    return;
  End2DOverlay();
  started_ = false;
}

void twOverlay2D::DrawText2D(const char* text, float x, float y)
{
  if (!text)
    return;
  GLuint base = 0;
  if (glIsList(kArialLists))
    base = kArialLists;
  else if (glIsList(kSystemLists))
    base = kSystemLists;
  else
    return;
  glListBase(0);
  // List base plus byte value selects the glyph, so 'A' (65) in Arial calls list 2065.
  glListBase(base);
  const GLfloat position[2] = {x, y};
  // glRasterPos latches the current colour, so callers set the colour before drawing text.
  glRasterPos2fv(position);
  glCallLists(static_cast<GLsizei>(std::strlen(text)), GL_UNSIGNED_BYTE, text);
  glRasterPos2f(0.0f, 0.0f);
}

void twOverlay2D::FillRect2D(float x0, float y0, float x1, float y1)
{
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glBegin(GL_TRIANGLE_STRIP);
  glVertex2f(x0, y0);
  glVertex2f(x0, y1);
  glVertex2f(x1, y0);
  glVertex2f(x1, y1);
  glEnd();
}

void twOverlay2D::OutlineRect2D(float x0, float y0, float x1, float y1)
{
  glBegin(GL_LINE_LOOP);
  glVertex2f(x0, y0);
  glVertex2f(x0, y1);
  glVertex2f(x1, y1);
  glVertex2f(x1, y0);
  glEnd();
}

std::string twOverlay2D::FontBytes(const wchar_t* text)
{
  std::string bytes;
  if (!text)
    return bytes;
  for (; *text; ++text) {
    // U+00E9 becomes the single byte 0xE9 and U+20AC becomes '?'; the unsigned cast also sends a
    // negative wchar_t to '?'.
    const auto code = static_cast<unsigned long>(*text);
    bytes.push_back(code <= 0xFF ? static_cast<char>(code) : '?');
  }
  return bytes;
}
