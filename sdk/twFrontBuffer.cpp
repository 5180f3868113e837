#include "twFrontBuffer.h"

#include "twDisplayMgr.h"
#include "twGLContext.h"
#include "twShaderDataContext.h"

#include <GL/gl.h>

#include <initializer_list>

namespace {

// GL_TEXTURE_RECTANGLE by its number, which the GL 1.x headers need not
// name; a constant rather than a macro so that it stays in this file.
constexpr int kTextureRectangle = 0x84F5;

twGLContext* ContextOf(const twShaderDataContext& view) { return static_cast<twGLContext*>(view.renderContext); }

// The active view when it has area and a context, that context made
// current: an overlay drawn with another context current would land in
// that context's surface, and with none it would go nowhere.
twShaderDataContext* CurrentView(twDisplayMgr* display)
{
  twShaderDataContext* view = display ? display->GetActiveViewInfo() : nullptr;
  if (!view || view->width <= 0 || view->height <= 0 || !view->renderContext)
    return nullptr;
  twGLContext* context = ContextOf(*view);
  if (!twGLIsCurrent(context) && !twGLMakeCurrent(context))
    return nullptr;
  return view;
}

bool IsWindow(const twShaderDataContext& view) { return !twGLIsOffscreen(ContextOf(view)); }

bool ShowsKeptFrame(const twShaderDataContext& view)
{
  return view.shownFrameKept && view.shownFrameWidth == view.width && view.shownFrameHeight == view.height;
}

// The back buffer, as it is, into the view's copy.
void CopyBackBuffer(twShaderDataContext& view)
{
  GLint boundTexture = 0, readBuffer = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);

  // The name is reset wherever the context that owns it goes, so a name
  // kept here is one of the current context.
  GLuint texture = view.shownFrameTexture;
  const bool fresh = texture == 0;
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
        kTextureRectangle, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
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

bool twFrontBuffer::Begin(twDisplayMgr* display, int* drawBuffer)
{
  twShaderDataContext* view = CurrentView(display);
  if (!view)
    return false;
  const bool window = IsWindow(*view);
  if (window && !ShowsKeptFrame(*view))
    return false;
  if (drawBuffer)
    glGetIntegerv(GL_DRAW_BUFFER, drawBuffer);
  glFinish();
  if (!window) {
    glDrawBuffer(GL_FRONT);
    glFlush();
    return true;
  }
  glDrawBuffer(GL_BACK);
  DrawCopy(*view);
  return true;
}

void twFrontBuffer::End(twDisplayMgr* display, unsigned drawBuffer)
{
  glFinish();
  if (twShaderDataContext* view = CurrentView(display); view && IsWindow(*view)) {
    CopyBackBuffer(*view);
    twGLSwapBuffers(ContextOf(*view));
  }
  glDrawBuffer(static_cast<GLenum>(drawBuffer));
}

void twFrontBuffer::FinishFrame(twDisplayMgr* display, bool swap)
{
  twShaderDataContext* view = display ? display->GetActiveViewInfo() : nullptr;
  if (!view || !view->renderContext)
    return;
  twGLContext* context = ContextOf(*view);
  if (!IsWindow(*view)) {
    // The frame was drawn into the one buffer the view shows.
    if (swap)
      twGLSwapBuffers(context);
    ++view->frameSerial;
    return;
  }
  // Without the swap the window still shows the frame before.
  if (!swap)
    return;
  // The frame was drawn with the view's context current; without it there
  // is no finished back buffer of the view to keep, and no overlay may
  // start from the stale copy.
  if (twGLIsCurrent(context) && view->width > 0 && view->height > 0)
    CopyBackBuffer(*view);
  else
    view->shownFrameKept = false;
  twGLSwapBuffers(context);
  ++view->frameSerial;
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

bool twFrontBuffer::ReadShownPicture(twDisplayMgr* display, unsigned char* rgba)
{
  twShaderDataContext* view = rgba ? CurrentView(display) : nullptr;
  if (!view)
    return false;
  const bool window = IsWindow(*view);
  if (window && !ShowsKeptFrame(*view))
    return false;
  glFinish();
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  if (window) {
    GLint boundTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    glBindTexture(GL_TEXTURE_2D, view->shownFrameTexture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
  } else {
    // Pixel transfer scales and biases of the caller would change the
    // bytes: they are reset for the read alone.
    glPushAttrib(GL_PIXEL_MODE_BIT);
    glPixelTransferf(GL_RED_SCALE, 1.0f);
    glPixelTransferf(GL_GREEN_SCALE, 1.0f);
    glPixelTransferf(GL_BLUE_SCALE, 1.0f);
    glPixelTransferf(GL_ALPHA_SCALE, 1.0f);
    glPixelTransferf(GL_RED_BIAS, 0.0f);
    glPixelTransferf(GL_GREEN_BIAS, 0.0f);
    glPixelTransferf(GL_BLUE_BIAS, 0.0f);
    glPixelTransferf(GL_ALPHA_BIAS, 0.0f);
    glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
    glReadBuffer(GL_FRONT);
    glReadPixels(0, 0, view->width, view->height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPopAttrib();
  }
  glPopClientAttrib();
  return true;
}

twFrontBuffer::Shown twFrontBuffer::ShownFrame(twDisplayMgr* display)
{
  const twShaderDataContext* view = display ? display->GetActiveViewInfo() : nullptr;
  if (!view)
    return {};
  return {display->GetActiveView(), view->frameSerial};
}
