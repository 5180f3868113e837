#include "twFrontBuffer.h"

#include "twDisplayMgr.h"
#include "twGLContext.h"
#include "twShaderDataContext.h"

#include <GL/gl.h>

#include <initializer_list>

#ifndef GL_TEXTURE_RECTANGLE
#define GL_TEXTURE_RECTANGLE 0x84F5
#endif

namespace {

// The active view when it is a window whose context is the current one;
// null for offscreen views, and for anything else, which then draws into
// GL_FRONT as a single-buffered surface would.
twShaderDataContext* CurrentWindowView(twDisplayMgr* display)
{
  twShaderDataContext* view = display ? display->GetActiveViewInfo() : nullptr;
  if (!view || view->width <= 0 || view->height <= 0)
    return nullptr;
  const auto* context = static_cast<const twGLContext*>(view->renderContext);
  if (!context || twGLIsOffscreen(context) || !twGLIsCurrent(context))
    return nullptr;
  return view;
}

// The back buffer, as it is, into the view's copy.
void CopyBackBuffer(twShaderDataContext& view)
{
  GLint boundTexture = 0, readBuffer = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);

  GLuint texture = view.shownFrameTexture;
  const bool fresh = texture == 0 || !glIsTexture(texture);
  if (fresh) {
    glGenTextures(1, &texture);
    view.shownFrameTexture = texture;
  }
  glBindTexture(GL_TEXTURE_2D, texture);
  if (fresh || view.shownFrameWidth != view.width || view.shownFrameHeight != view.height) {
    // Nearest texels at pixel centres give every pixel back unchanged.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, view.width, view.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    view.shownFrameWidth = view.width;
    view.shownFrameHeight = view.height;
  }
  glReadBuffer(GL_BACK);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, view.width, view.height);
  glReadBuffer(static_cast<GLenum>(readBuffer));
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
  view.shownFrameKept = true;
}

// The copy over the whole back buffer, pixel for pixel, whatever state the
// passes left: every stage that could change a fragment is off meanwhile.
void DrawCopy(const twShaderDataContext& view)
{
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  for (const GLenum matrix : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
    glMatrixMode(matrix);
    glPushMatrix();
    glLoadIdentity();
  }
  glViewport(0, 0, view.width, view.height);
  for (const GLenum capability :
       {GL_LIGHTING, GL_DEPTH_TEST, GL_BLEND, GL_COLOR_LOGIC_OP, GL_ALPHA_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST,
        GL_FOG, GL_CULL_FACE, GL_DITHER, GL_POLYGON_STIPPLE, GL_CLIP_PLANE0, GL_CLIP_PLANE1, GL_CLIP_PLANE2,
        GL_CLIP_PLANE3, GL_CLIP_PLANE4, GL_CLIP_PLANE5, GL_TEXTURE_1D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP,
        GL_TEXTURE_RECTANGLE, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
    glDisable(capability);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, view.shownFrameTexture);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glBegin(GL_TRIANGLE_STRIP);
  glTexCoord2f(0.0f, 0.0f);
  glVertex2f(-1.0f, -1.0f);
  glTexCoord2f(1.0f, 0.0f);
  glVertex2f(1.0f, -1.0f);
  glTexCoord2f(0.0f, 1.0f);
  glVertex2f(-1.0f, 1.0f);
  glTexCoord2f(1.0f, 1.0f);
  glVertex2f(1.0f, 1.0f);
  glEnd();
  for (const GLenum matrix : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
    glMatrixMode(matrix);
    glPopMatrix();
  }
  glPopAttrib();
}

}  // namespace

void twFrontBuffer::Begin(twDisplayMgr* display)
{
  glFinish();
  twShaderDataContext* view = CurrentWindowView(display);
  if (!view) {
    glDrawBuffer(GL_FRONT);
    glFlush();
    return;
  }
  glDrawBuffer(GL_BACK);
  // Before the first frame nothing is shown yet, and nothing is restored.
  if (view->shownFrameKept && view->shownFrameWidth == view->width && view->shownFrameHeight == view->height)
    DrawCopy(*view);
}

void twFrontBuffer::End(twDisplayMgr* display, unsigned drawBuffer)
{
  glFinish();
  if (twShaderDataContext* view = CurrentWindowView(display)) {
    CopyBackBuffer(*view);
    twGLSwapBuffers(static_cast<twGLContext*>(view->renderContext));
  }
  glDrawBuffer(static_cast<GLenum>(drawBuffer));
}

void twFrontBuffer::KeepFrame(twDisplayMgr* display)
{
  if (twShaderDataContext* view = CurrentWindowView(display))
    CopyBackBuffer(*view);
}

void twFrontBuffer::Forget(twShaderDataContext* view)
{
  if (!view)
    return;
  view->shownFrameTexture = 0;
  view->shownFrameWidth = 0;
  view->shownFrameHeight = 0;
  view->shownFrameKept = false;
}
