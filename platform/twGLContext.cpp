// Contexts and configs through EGL.
//
// Displays are initialised once per native display and never terminated:
// eglTerminate would pull every context of the host's other views on that
// display from under them.  eglGetPlatformDisplay hands back the same
// handle for the same native display and eglInitialize of an initialised
// display does nothing, so the layer keeps no table of its own.
//
// Configs become formats after two filters that keep the list close to
// what a pixel-format list is: float colour buffers and multisampled
// configs are left out (a pixel format has neither, and pixels read back
// from them are not the bytes a view shows).  Red, green, blue and alpha
// shifts come from the X visual's masks on a window; offscreen configs
// have no visual and are reported in ARGB order (blue at bit 0), the
// layout the Mesa drivers give 8-bit pbuffers, so an 8-8-8 format has red
// at bit 16 on both kinds of target.

#include "twGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

struct twGLContext {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLConfig config = nullptr;
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
  bool offscreen = true;
  int formatIndex = 0;
};

namespace {

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

bool IsOffscreenTarget(void* device, uintptr_t window) { return !device && window == 0; }

EGLDisplay OpenDisplay(void* device, uintptr_t window)
{
  EGLDisplay display = EGL_NO_DISPLAY;
  if (IsOffscreenTarget(device, window))
    display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  else if (device && window != 0)
    display = eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, device, nullptr);
  if (display == EGL_NO_DISPLAY)
    return EGL_NO_DISPLAY;
  if (!eglInitialize(display, nullptr, nullptr))
    return EGL_NO_DISPLAY;
  return display;
}

// A software rasteriser answers every config of its display, so the
// driver's name decides for all of them; EGL_SLOW_CONFIG marks single ones.
bool IsSoftwareDisplay(EGLDisplay display)
{
  using DriverNameFn = const char* (*)(EGLDisplay);
  const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
  if (!extensions || !std::strstr(extensions, "EGL_MESA_query_driver"))
    return false;
  auto driverName = reinterpret_cast<DriverNameFn>(eglGetProcAddress("eglGetDisplayDriverName"));
  const char* name = driverName ? driverName(display) : nullptr;
  return name && (std::strcmp(name, "swrast") == 0 || std::strcmp(name, "kms_swrast") == 0);
}

// Xlib's default error handler ends the process; a window id the host got
// wrong must only make the call fail.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

struct WindowVisual {
  bool valid = false;
  VisualID id = 0;
  unsigned long redMask = 0, greenMask = 0, blueMask = 0;
};

WindowVisual QueryWindowVisual(void* device, uintptr_t window)
{
  WindowVisual visual;
  auto* x = static_cast<Display*>(device);
  XSync(x, False);
  auto previous = XSetErrorHandler(IgnoreXError);
  XWindowAttributes attributes{};
  const Status status = XGetWindowAttributes(x, static_cast<Window>(window), &attributes);
  XSync(x, False);
  XSetErrorHandler(previous);
  if (status == 0 || !attributes.visual)
    return visual;
  visual.valid = true;
  visual.id = XVisualIDFromVisual(attributes.visual);
  visual.redMask = attributes.visual->red_mask;
  visual.greenMask = attributes.visual->green_mask;
  visual.blueMask = attributes.visual->blue_mask;
  return visual;
}

int LowestBit(unsigned long mask)
{
  if (mask == 0)
    return 0;
  int shift = 0;
  while (!(mask & 1ul)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

EGLint Attrib(EGLDisplay display, EGLConfig config, EGLint name)
{
  EGLint value = 0;
  eglGetConfigAttrib(display, config, name, &value);
  return value;
}

struct Target {
  EGLDisplay display = EGL_NO_DISPLAY;
  bool offscreen = true;
  std::vector<EGLConfig> configs;  // parallel to formats
  std::vector<twGLFormat> formats;
};

Target DescribeTarget(void* device, uintptr_t window)
{
  Target target;
  target.offscreen = IsOffscreenTarget(device, window);
  WindowVisual visual;
  if (!target.offscreen) {
    if (!device || window == 0)
      return target;
    visual = QueryWindowVisual(device, window);
    if (!visual.valid)
      return target;
  }
  target.display = OpenDisplay(device, window);
  if (target.display == EGL_NO_DISPLAY)
    return target;

  EGLint count = 0;
  if (!eglGetConfigs(target.display, nullptr, 0, &count) || count <= 0)
    return target;
  std::vector<EGLConfig> all(static_cast<size_t>(count));
  eglGetConfigs(target.display, all.data(), count, &count);
  all.resize(static_cast<size_t>(count));

  const bool software = IsSoftwareDisplay(target.display);
  const EGLint surfaceBit = target.offscreen ? EGL_PBUFFER_BIT : EGL_WINDOW_BIT;
  for (EGLConfig config : all) {
    const EGLint surfaceType = Attrib(target.display, config, EGL_SURFACE_TYPE);
    if (!(surfaceType & surfaceBit) || !(Attrib(target.display, config, EGL_RENDERABLE_TYPE) & EGL_OPENGL_BIT))
      continue;
    if (Attrib(target.display, config, EGL_COLOR_BUFFER_TYPE) != EGL_RGB_BUFFER ||
        Attrib(target.display, config, EGL_SAMPLE_BUFFERS) != 0)
      continue;
    // Drivers without EGL_EXT_pixel_format_float leave the value alone.
    EGLint componentType = EGL_COLOR_COMPONENT_TYPE_FIXED_EXT;
    eglGetConfigAttrib(target.display, config, EGL_COLOR_COMPONENT_TYPE_EXT, &componentType);
    if (componentType != EGL_COLOR_COMPONENT_TYPE_FIXED_EXT)
      continue;
    const auto nativeVisual = static_cast<uint32_t>(Attrib(target.display, config, EGL_NATIVE_VISUAL_ID));
    if (!target.offscreen && nativeVisual != visual.id)
      continue;

    twGLFormat format;
    format.index = static_cast<int>(target.formats.size()) + 1;
    format.redBits = Attrib(target.display, config, EGL_RED_SIZE);
    format.greenBits = Attrib(target.display, config, EGL_GREEN_SIZE);
    format.blueBits = Attrib(target.display, config, EGL_BLUE_SIZE);
    format.alphaBits = Attrib(target.display, config, EGL_ALPHA_SIZE);
    if (target.offscreen || (visual.redMask | visual.greenMask | visual.blueMask) == 0) {
      format.blueShift = 0;
      format.greenShift = format.blueBits;
      format.redShift = format.greenShift + format.greenBits;
    } else {
      format.redShift = LowestBit(visual.redMask);
      format.greenShift = LowestBit(visual.greenMask);
      format.blueShift = LowestBit(visual.blueMask);
    }
    if (format.alphaBits > 0)
      format.alphaShift = std::max({format.redShift + format.redBits, format.greenShift + format.greenBits,
                                    format.blueShift + format.blueBits});
    format.colorBits = format.redBits + format.greenBits + format.blueBits + format.alphaBits;
    format.depthBits = Attrib(target.display, config, EGL_DEPTH_SIZE);
    format.stencilBits = Attrib(target.display, config, EGL_STENCIL_SIZE);
    format.rgba = true;
    format.supportOpenGL = true;
    format.drawToWindow = !target.offscreen;
    format.drawToBitmap = (surfaceType & EGL_PBUFFER_BIT) != 0;
    // A window surface renders to a back buffer that eglSwapBuffers
    // presents; a pbuffer has one colour buffer only.
    format.doubleBuffer = !target.offscreen;
    format.generic = software || Attrib(target.display, config, EGL_CONFIG_CAVEAT) == EGL_SLOW_CONFIG;
    format.nativeVisual = nativeVisual;
    target.configs.push_back(config);
    target.formats.push_back(format);
  }
  return target;
}

int IndexOf(const Target& target, EGLConfig config)
{
  const auto it = std::find(target.configs.begin(), target.configs.end(), config);
  return it == target.configs.end() ? 0 : static_cast<int>(it - target.configs.begin()) + 1;
}

EGLContext CreateCompatibilityContext(EGLDisplay display, EGLConfig config)
{
  const EGLint compatibility[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                  EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, compatibility);
  // A driver that predates profile attributes rejects the list; its
  // default context is a compatibility one anyway.
  if (context == EGL_NO_CONTEXT)
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
  return context;
}

EGLSurface CreatePbuffer(EGLDisplay display, EGLConfig config, int width, int height)
{
  const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  return eglCreatePbufferSurface(display, config, size);
}


}  // namespace

std::vector<twGLFormat> twGLListFormats(void* device, uintptr_t window)
{
  return DescribeTarget(device, window).formats;
}

int twGLChooseFormat(void* device, uintptr_t window, int depthBits)
{
  const Target target = DescribeTarget(device, window);
  if (target.formats.empty())
    return 0;
  const EGLint surfaceBit = target.offscreen ? EGL_PBUFFER_BIT : EGL_WINDOW_BIT;
  // Asked for "at least 8 bits", EGL sorts deeper configs (10-bit, 16-bit)
  // first; only exact 8-bit channels are wanted.  An alpha channel is taken
  // when the target offers one.
  for (const EGLint alpha : {8, 0}) {
    const EGLint wish[] = {EGL_SURFACE_TYPE, surfaceBit,
                           EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                           EGL_COLOR_BUFFER_TYPE, EGL_RGB_BUFFER,
                           EGL_RED_SIZE, 8,
                           EGL_GREEN_SIZE, 8,
                           EGL_BLUE_SIZE, 8,
                           EGL_ALPHA_SIZE, alpha,
                           EGL_DEPTH_SIZE, depthBits,
                           EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(target.display, wish, nullptr, 0, &count) || count <= 0)
      continue;
    std::vector<EGLConfig> matches(static_cast<size_t>(count));
    eglChooseConfig(target.display, wish, matches.data(), count, &count);
    for (EGLint i = 0; i < count; ++i) {
      const int index = IndexOf(target, matches[static_cast<size_t>(i)]);
      if (index == 0)
        continue;
      const twGLFormat& format = target.formats[static_cast<size_t>(index - 1)];
      if (format.redBits == 8 && format.greenBits == 8 && format.blueBits == 8 && format.alphaBits == alpha)
        return index;
    }
  }
  return 0;
}

twGLContext* twGLCreateContext(void* device, uintptr_t window, int formatIndex, int width, int height)
{
  const Target target = DescribeTarget(device, window);
  if (target.display == EGL_NO_DISPLAY) {
    std::printf("OpenGL context: no EGL display for the target\n");
    return nullptr;
  }
  if (formatIndex < 1 || formatIndex > static_cast<int>(target.formats.size())) {
    std::printf("OpenGL context: no format %d (the target has %d)\n", formatIndex,
                static_cast<int>(target.formats.size()));
    return nullptr;
  }
  EGLConfig config = target.configs[static_cast<size_t>(formatIndex - 1)];
  eglBindAPI(EGL_OPENGL_API);
  EGLContext context = CreateCompatibilityContext(target.display, config);
  if (context == EGL_NO_CONTEXT) {
    std::printf("OpenGL context: eglCreateContext failed %d\n", eglGetError());
    return nullptr;
  }
  EGLSurface surface = EGL_NO_SURFACE;
  if (target.offscreen) {
    if (width <= 0 || height <= 0)
      width = kDefaultWidth, height = kDefaultHeight;
    surface = CreatePbuffer(target.display, config, width, height);
  } else {
    const EGLAttrib backBuffer[] = {EGL_RENDER_BUFFER, EGL_BACK_BUFFER, EGL_NONE};
    Window xid = static_cast<Window>(window);
    surface = eglCreatePlatformWindowSurface(target.display, config, &xid, backBuffer);
  }
  if (surface == EGL_NO_SURFACE) {
    std::printf("OpenGL context: no surface %d\n", eglGetError());
    eglDestroyContext(target.display, context);
    return nullptr;
  }
  auto* created = new twGLContext;
  created->display = target.display;
  created->config = config;
  created->context = context;
  created->surface = surface;
  created->offscreen = target.offscreen;
  created->formatIndex = formatIndex;
  return created;
}

bool twGLMakeCurrent(twGLContext* context)
{
  // The current API is per thread: a thread that never created a context
  // would otherwise make an OpenGL ES one current.
  eglBindAPI(EGL_OPENGL_API);
  EGLBoolean made = EGL_TRUE;
  if (context) {
    made = eglMakeCurrent(context->display, context->surface, context->surface, context->context);
  } else {
    EGLDisplay display = eglGetCurrentDisplay();
    if (display != EGL_NO_DISPLAY)
      made = eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  if (!made) {
    std::printf("wglMakeCurrent failed %d\n", eglGetError());
    return false;
  }
  return true;
}

bool twGLIsCurrent(const twGLContext* context)
{
  const EGLContext current = eglGetCurrentContext();
  return context ? current == context->context : current == EGL_NO_CONTEXT;
}

void twGLDeleteContext(twGLContext* context)
{
  if (!context)
    return;
  if (eglGetCurrentContext() == context->context)
    eglMakeCurrent(context->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroySurface(context->display, context->surface);
  eglDestroyContext(context->display, context->context);
  delete context;
}

bool twGLSwapBuffers(twGLContext* context)
{
  if (!context) {
    EGLDisplay display = eglGetCurrentDisplay();
    EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE)
      return false;
    // A pbuffer has nothing to present; EGL answers true for it.
    return eglSwapBuffers(display, surface) == EGL_TRUE;
  }
  if (context->offscreen)
    return true;
  return eglSwapBuffers(context->display, context->surface) == EGL_TRUE;
}

bool twGLResizeOffscreen(twGLContext* context, int width, int height)
{
  if (!context || !context->offscreen || width <= 0 || height <= 0)
    return false;
  EGLSurface surface = CreatePbuffer(context->display, context->config, width, height);
  if (surface == EGL_NO_SURFACE)
    return false;
  if (eglGetCurrentContext() == context->context &&
      !eglMakeCurrent(context->display, surface, surface, context->context)) {
    eglDestroySurface(context->display, surface);
    return false;
  }
  // A surface destroyed while current lives on until released; it is not
  // current any more here.
  eglDestroySurface(context->display, std::exchange(context->surface, surface));
  return true;
}

bool twGLIsOffscreen(const twGLContext* context) { return context && context->offscreen; }

int twGLGetFormatIndex(const twGLContext* context) { return context ? context->formatIndex : 0; }

void* twGLGetProcAddress(const char* name)
{
  if (!name || !*name)
    return nullptr;
  return reinterpret_cast<void*>(eglGetProcAddress(name));
}

std::string twGLGetWindowSystemExtensions(const twGLContext* context)
{
  if (!context)
    return {};
  const char* extensions = eglQueryString(context->display, EGL_EXTENSIONS);
  return extensions ? extensions : "";
}
