#pragma once
// OpenGL rendering contexts through EGL: our replacement of WGL.
//
// A context is made either on an X11 window (the host passes its Display*
// where a device context is asked for and the window id where a window is)
// or offscreen on a pbuffer of the Mesa surfaceless platform, which needs no
// X server.  Every context is a compatibility-profile desktop OpenGL context
// (immediate mode), bound to its own surface for its whole life, so making
// it current needs nothing but the context.
//
// A pbuffer has a single colour buffer (GL_DOUBLEBUFFER is false): GL_FRONT
// and GL_BACK both name it, so front-buffer and XOR drawing land in the
// pixels that are read back, and there is nothing to swap.
//
// Configs play the part of pixel formats: they are numbered 1..N in the
// order EGL lists them (restricted, for a window, to the configs of the
// window's visual), and twGLFormat describes one in the terms the format
// choosers of the context module reason in.

#include <cstdint>
#include <string>
#include <vector>

// One config as a pixel format.
struct twGLFormat {
  int index = 0;  // 1-based position in the list
  int redBits = 0, greenBits = 0, blueBits = 0, alphaBits = 0;
  int redShift = 0, greenShift = 0, blueShift = 0, alphaShift = 0;
  int colorBits = 0;  // red + green + blue + alpha
  int depthBits = 0, stencilBits = 0, accumBits = 0, auxBuffers = 0;
  bool rgba = true;  // false: a colour-index format
  bool supportOpenGL = false;
  bool drawToWindow = false;
  bool drawToBitmap = false;  // offscreen (pbuffer) surfaces
  bool doubleBuffer = false;
  bool stereo = false;
  // Rendered by a software rasteriser (llvmpipe, softpipe): the "generic"
  // formats.  EGL has no generic-accelerated kind.
  bool generic = false;
  bool genericAccelerated = false;
  int overlayPlanes = 0, underlayPlanes = 0;
  uint32_t nativeVisual = 0;
};

struct twGLContext;

// The formats usable on the target: the window's (device = X11 Display*,
// window = its id) or the offscreen ones (device null, window 0).  Empty
// when EGL cannot be initialised on the target.
std::vector<twGLFormat> twGLListFormats(void* device, uintptr_t window);

// The format index EGL itself prefers for 8-bit RGB (alpha as available)
// and 24-bit depth on the target; 0 when none matches.
int twGLChooseFormat(void* device, uintptr_t window, int depthBits);

// A context with the given format (1-based index into twGLListFormats) on
// the window, or offscreen on a width × height pbuffer (640 × 480 when
// either is not positive).  Not made current.  Null on failure, with the
// reason printed to standard output.
twGLContext* twGLCreateContext(void* device, uintptr_t window, int formatIndex, int width, int height);

// Makes the context current on this thread (null: none current).  On
// failure prints "wglMakeCurrent failed %d\n" with the EGL error code and
// returns false.
bool twGLMakeCurrent(twGLContext* context);
// Whether the context is the one current on this thread (null: whether
// none is).  Asked of EGL, so every module's copy of this layer agrees.
bool twGLIsCurrent(const twGLContext* context);
// Releases the context first when it is current on this thread.
void twGLDeleteContext(twGLContext* context);

// Presents the back buffer of a window context; offscreen contexts have
// nothing to present and answer true.  Null: the surface current on this
// thread, whichever module made it current (false when none is).
bool twGLSwapBuffers(twGLContext* context);

// Offscreen contexts only: a new pbuffer of that size (the GL objects of the
// context survive); current again when it was current.  False for a window
// context or when the surface cannot be made (the old one stays).
bool twGLResizeOffscreen(twGLContext* context, int width, int height);
bool twGLIsOffscreen(const twGLContext* context);
int twGLGetFormatIndex(const twGLContext* context);

// Entry point of an OpenGL or EGL extension function; null when unknown.
// EGL hands out a dispatch stub for any "gl" name, so a non-null answer
// does not prove that the driver implements the function: test the
// extension string first.
void* twGLGetProcAddress(const char* name);
// The window-system (EGL display) extension string of the context's target.
std::string twGLGetWindowSystemExtensions(const twGLContext* context);

// Builds count bitmap display lists in the current context: list listBase
// + i draws character first + i (Latin-1) of the font fontconfig finds for
// the family at that pixel height and moves the raster position by its
// advance.  False when no font could be found or loaded (no list is made
// then).
bool twGLBuildBitmapFont(const char* family, int pixelHeight, int first, int count, unsigned listBase);
