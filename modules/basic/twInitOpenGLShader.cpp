#include "twInitOpenGLShader.h"

#include "twFrontBuffer.h"
#include "twGLCapabilities.h"
#include "twGLContextFactory.h"
#include "twShaderDataContext.h"

#include <GL/gl.h>

#include <atomic>

namespace {

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

twGLContext* CreateByMode(int mode, void* device, uintptr_t window, int width, int height)
{
  twGLContext* context = nullptr;
  switch (mode) {
  case -3:
    context = twCreateGLContext(device, window, width, height);
    if (!context)
      context = twCreateHardwareGLContext(device, window, width, height);
    break;
  case -2:
    break;
  case -1:
    context = twCreateHardwareGLContext(device, window, width, height);
    if (!context)
      context = twCreateGLContext(device, window, width, height);
    break;
  default:
    context = twCreateGLContextWithFormat(device, window, width, height, mode);
    if (!context)
      context = twCreateHardwareGLContext(device, window, width, height);
    break;
  }
  if (!context)
    context = twCreateSoftwareGLContext(device, window, width, height);
  return context;
}

// Every pass after this one starts from this state; the picking pass
// relies on GL_LEQUAL with a clear depth of 1.
void ResetState()
{
  glReadBuffer(GL_BACK);
  glDepthFunc(GL_LEQUAL);
  glClearDepth(1.0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // GL_COLOR_LOGIC_OP is the logic op of an RGBA context, the one the XOR
  // passes switch on.
  const GLenum disabled[] = {
      GL_LIGHTING, GL_POINT_SMOOTH, GL_POLYGON_SMOOTH, GL_POLYGON_STIPPLE, GL_CULL_FACE, GL_BLEND, GL_TEXTURE_2D,
      GL_COLOR_MATERIAL, GL_FOG, GL_LINE_SMOOTH, GL_LINE_STIPPLE, GL_COLOR_LOGIC_OP,
      GL_MAP1_COLOR_4, GL_MAP1_INDEX, GL_MAP1_NORMAL, GL_MAP1_TEXTURE_COORD_1, GL_MAP1_TEXTURE_COORD_2,
      GL_MAP1_TEXTURE_COORD_3, GL_MAP1_TEXTURE_COORD_4, GL_MAP1_VERTEX_3, GL_MAP1_VERTEX_4,
      GL_MAP2_COLOR_4, GL_MAP2_INDEX, GL_MAP2_NORMAL, GL_MAP2_TEXTURE_COORD_1, GL_MAP2_TEXTURE_COORD_2,
      GL_MAP2_TEXTURE_COORD_3, GL_MAP2_TEXTURE_COORD_4, GL_MAP2_VERTEX_3, GL_MAP2_VERTEX_4,
      GL_NORMALIZE, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_TEXTURE_1D, GL_TEXTURE_2D,
      GL_TEXTURE_GEN_Q, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_DEPTH_TEST};
  for (const GLenum capability : disabled)
    glDisable(capability);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_DEPTH_TEST);
}

}  // namespace

void twInitOpenGLShader::Draw(twShaderData* data, int)
{
  auto* view = dynamic_cast<twShaderDataContext*>(data);
  if (!view || view->initialised != 0)
    return;
  // Taken before the creation below: the record carries the report that
  // the previous creation left.
  view->capabilityFlag = twIsRedShift16();

  int width = 0, height = 0;
  if (!view->deviceContext && view->window == 0) {
    const bool sized = view->width > 0 && view->height > 0;
    width = sized ? view->width : kDefaultWidth;
    height = sized ? view->height : kDefaultHeight;
  }
  twGLContext* context = CreateByMode(view->contextMode, view->deviceContext, view->window, width, height);
  view->renderContext = context;
  // Every context gets a number of its own, so that what was kept for an
  // old context is never taken for a new one made at the same address.
  static std::atomic<uint32_t> contexts{0};
  view->contextSerial = context ? contexts.fetch_add(1) + 1 : 0;
  twFrontBuffer::Forget(view);
  if (!context)
    return;

  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  view->width = viewport[2];
  view->height = viewport[3];
  ResetState();
  glGetIntegerv(GL_RED_BITS, &view->redBits);
  glGetIntegerv(GL_GREEN_BITS, &view->greenBits);
  glGetIntegerv(GL_BLUE_BITS, &view->blueBits);

  // EGL answers any "gl" name with a dispatch stub, so the entry points are
  // taken only from a driver that names the extension.
  const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (twExtensionListHas(extensions, "GL_EXT_compiled_vertex_array")) {
    view->lockArrays = reinterpret_cast<void (*)(int, int)>(twGetGLProcAddress("glLockArraysEXT"));
    view->unlockArrays = reinterpret_cast<void (*)()>(twGetGLProcAddress("glUnlockArraysEXT"));
  } else {
    view->lockArrays = nullptr;
    view->unlockArrays = nullptr;
  }
}
