#pragma once
// The driver's identity and limits, read on a temporary context: the
// creators print its four strings when they announce themselves.  The
// probe context is a 128 × 128 offscreen one, so probing needs no window
// and leaves no window behind; the format table is that of the target the
// creators are about to use.

#include <cstdint>

inline constexpr uint32_t twGLCapabilitiesTag = 14672;
inline constexpr int twGLCapabilitiesMaxFormats = 256;

struct twGLFormatEntry {
  uint32_t colorBits = 0;  // red + green + blue + alpha
  uint32_t depthBits = 0;
  uint32_t stencilBits = 0;
  bool colorIndex = false;
  bool genericAccelerated = false;
  bool software = false;  // generic, not generic accelerated
  bool hardware = false;  // neither
  bool supportOpenGL = false;
  bool drawToWindow = false;
  bool drawToBitmap = false;
  bool doubleBuffer = false;
};

struct twGLCapabilities {
  uint32_t tag = 0;  // twGLCapabilitiesTag, else the probe does nothing
  void (*progress)(int step) = nullptr;  // steps 1 to 9
  char vendor[64] = {};
  char version[64] = {};
  char renderer[64] = {};
  // GL_EXTENSIONS, one space, then the EGL display's extensions.
  char extensions[8192] = {};
  // GL_MAX_LIGHTS, GL_MAX_CLIP_PLANES, GL_MAX_MODELVIEW_STACK_DEPTH,
  // GL_MAX_PROJECTION_STACK_DEPTH, GL_MAX_TEXTURE_STACK_DEPTH,
  // GL_SUBPIXEL_BITS, GL_MAX_TEXTURE_SIZE, GL_MAX_PIXEL_MAP_TABLE,
  // GL_MAX_NAME_STACK_DEPTH, GL_MAX_LIST_NESTING, GL_MAX_EVAL_ORDER,
  // GL_MAX_VIEWPORT_DIMS (two), GL_MAX_ATTRIB_STACK_DEPTH.
  int limits[14] = {};
  // Texture units, vertex units, cube-map size, anisotropy, range-element
  // vertices and indices, PN-triangle level, rectangle-texture size, spot
  // exponent, shininess, vertex-array-range elements; the value of an
  // absent extension is 1 for the two unit counts, else 0.
  int extensionLimits[11] = {};
  // Point size range (two) and granularity, line width range (two) and
  // granularity.
  float ranges[6] = {};
  // Aux buffers present, RGBA mode, index mode, double buffer, stereo.
  bool state[5] = {};
  int formatCount = 0;
  twGLFormatEntry formats[twGLCapabilitiesMaxFormats] = {};
};

// 1 with the record filled; 0 when the record is null or not tagged, or no
// probe context could be made current.  Leaves no context current.
int twProbeGLCapabilities(twGLCapabilities* capabilities, void* device, uintptr_t window);

// Whether the current context's GL_EXTENSIONS names `name` as a whole
// word.  The string is read once and kept until a null name (which answers
// 1) or the end of a probe drops it.  An empty name or one with a space
// answers 0.
int twHasGLExtension(const char* name);

// The whole-word test on any space-separated list.
bool twExtensionListHas(const char* list, const char* name);
