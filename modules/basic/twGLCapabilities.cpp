/*
 * Reads the driver's strings, limits and pixel formats into a caller's record, and answers whether
 * the current context names an extension. twProbeGLCapabilities creates a small offscreen context,
 * makes it current, fills the record step by step and deletes the context again, reporting
 * progress on the way. The GL queries must fall between making it current and deleting it. The
 * extension limits go through twHasGLExtension, whose cached string is shared by the whole module,
 * so the probe drops that cache before it returns from an attempted context.
 */
#include "twGLCapabilities.h"

#include "twGLContext.h"
#include "twGLFormatChooser.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// A copy, not the driver's pointer: the string dies with its context, and
// the contexts the cache was read from are deleted by others.
std::string g_extensions;
// Kept apart from the string because an empty extension list is a valid answer that should not be
// asked for again.
bool g_extensions_cached = false;

void Report(const twGLCapabilities* capabilities, int step)
{
  if (capabilities->progress)
    capabilities->progress(step);
}

// Taking the array by reference lets the compiler supply its size. A 64-byte field keeps at most
// 63 characters, and a null text leaves an empty string, so the field is terminated in either
// case.
template <size_t N>
void CopyTruncated(char (&field)[N], const char* text)
{
  const size_t length = text ? std::min(std::strlen(text), N - 1) : 0;
  if (length)
    std::memcpy(field, text, length);
  field[length] = '\0';
}

const char* GLText(GLenum name) { return reinterpret_cast<const char*>(glGetString(name)); }

void ReadLimits(twGLCapabilities* caps)
{
  const GLenum limits[] = {GL_MAX_LIGHTS,
                           GL_MAX_CLIP_PLANES,
                           GL_MAX_MODELVIEW_STACK_DEPTH,
                           GL_MAX_PROJECTION_STACK_DEPTH,
                           GL_MAX_TEXTURE_STACK_DEPTH,
                           GL_SUBPIXEL_BITS,
                           GL_MAX_TEXTURE_SIZE,
                           GL_MAX_PIXEL_MAP_TABLE,
                           GL_MAX_NAME_STACK_DEPTH,
                           GL_MAX_LIST_NESTING,
                           GL_MAX_EVAL_ORDER};
  // The slots must match the order documented for the record: the loop fills 0 to 10, the
  // viewport's two values take 11 and 12, and the attribute stack depth takes 13, the last of the
  // fourteen.
  int slot = 0;
  for (const GLenum limit : limits)
    glGetIntegerv(limit, &caps->limits[slot++]);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, &caps->limits[slot]);  // two values
  slot += 2;
  glGetIntegerv(GL_MAX_ATTRIB_STACK_DEPTH, &caps->limits[slot]);

  glGetFloatv(GL_POINT_SIZE_RANGE, &caps->ranges[0]);
  glGetFloatv(GL_POINT_SIZE_GRANULARITY, &caps->ranges[2]);
  glGetFloatv(GL_LINE_WIDTH_RANGE, &caps->ranges[3]);
  glGetFloatv(GL_LINE_WIDTH_GRANULARITY, &caps->ranges[5]);

  // GL_AUX_BUFFERS is a count, which glGetBooleanv turns into true for anything but zero; the
  // other four are booleans already.
  const GLenum states[] = {GL_AUX_BUFFERS, GL_RGBA_MODE, GL_INDEX_MODE, GL_DOUBLEBUFFER, GL_STEREO};
  for (int i = 0; i < 5; ++i) {
    GLboolean value = GL_FALSE;
    glGetBooleanv(states[i], &value);
    caps->state[i] = value == GL_TRUE;
  }

  // Stored in the record's field order, which is not the order in which
  // the extensions are asked about.
  int* ext = caps->extensionLimits;
  // The fallback is written first and GL is asked only when the extension is listed, since an enum
  // the driver does not know would raise GL_INVALID_ENUM and leave that error pending.
  auto query = [](const char* extension, GLenum name, int* value, int absent) {
    *value = absent;
    if (twHasGLExtension(extension))
      glGetIntegerv(name, value);
  };
  query("GL_ARB_multitexture", GL_MAX_TEXTURE_UNITS_ARB, &ext[0], 1);
  query("GL_ARB_vertex_blend", GL_MAX_VERTEX_UNITS_ARB, &ext[1], 1);
  query("GL_ARB_texture_cube_map", GL_MAX_CUBE_MAP_TEXTURE_SIZE_ARB, &ext[2], 0);
  query("GL_EXT_texture_filter_anisotropic", GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &ext[3], 0);
  query("GL_EXT_draw_range_elements", GL_MAX_ELEMENTS_VERTICES, &ext[4], 0);
  query("GL_EXT_draw_range_elements", GL_MAX_ELEMENTS_INDICES, &ext[5], 0);
  query("GL_NV_light_max_exponent", GL_MAX_SPOT_EXPONENT_NV, &ext[8], 0);
  query("GL_NV_light_max_exponent", GL_MAX_SHININESS_NV, &ext[9], 0);
  query("GL_NV_texture_rectangle", GL_MAX_RECTANGLE_TEXTURE_SIZE_NV, &ext[7], 0);
  query("GL_NV_vertex_array_range", GL_MAX_VERTEX_ARRAY_RANGE_ELEMENT_NV, &ext[10], 0);
  query("GL_ATI_pn_triangles", GL_MAX_PN_TRIANGLES_TESSELATION_LEVEL_ATI, &ext[6], 0);
}

void ListFormats(twGLCapabilities* caps, void* device, uintptr_t window)
{
  const auto formats = twGLListFormats(device, window);
  if (formats.empty())
    return;  // the record keeps what an earlier probe wrote
  // The table has a fixed size, so formats beyond the first 256 are dropped: a list of 300 gives a
  // formatCount of 256.
  const int count = std::min(static_cast<int>(formats.size()), twGLCapabilitiesMaxFormats);
  for (int i = 0; i < count; ++i) {
    const twGLFormat& format = formats[static_cast<size_t>(i)];
    twGLFormatEntry& entry = caps->formats[i];
    // Reset first, so that nothing from an earlier probe stays in a reused entry.
    entry = twGLFormatEntry{};
    entry.colorBits = static_cast<uint32_t>(format.colorBits);
    entry.depthBits = static_cast<uint32_t>(format.depthBits);
    entry.stencilBits = static_cast<uint32_t>(format.stencilBits);
    entry.colorIndex = !format.rgba;
    entry.genericAccelerated = format.genericAccelerated;
    entry.software = format.generic && !format.genericAccelerated;
    entry.hardware = !twGLFormatChooser::IsGeneric(format);
    entry.supportOpenGL = format.supportOpenGL;
    entry.drawToWindow = format.drawToWindow;
    entry.drawToBitmap = format.drawToBitmap;
    entry.doubleBuffer = format.doubleBuffer;
  }
  caps->formatCount = count;
}

}  // namespace

bool twExtensionListHas(const char* list, const char* name)
{
  if (!list || !name || !*name)
    return false;
  const size_t length = std::strlen(name);
  // A hit inside a longer name is skipped and the search resumes one character on. Looking for
  // GL_EXT_texture in "GL_EXT_texture3D GL_EXT_texture", the first hit is followed by 3 and fails,
  // and the second ends the list and counts. Testing for the list's start first keeps at[-1] from
  // reading before it.
  for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name)) {
    const bool starts = at == list || at[-1] == ' ';
    const bool ends = at[length] == ' ' || at[length] == '\0';
    if (starts && ends)
      return true;
  }
  return false;
}

int twHasGLExtension(const char* name)
{
  if (!name) {
    g_extensions.clear();
    g_extensions_cached = false;
    return 1;
  }
  // A name with a space could match two neighbouring entries of the list as if they were one
  // extension.
  if (!*name || std::strchr(name, ' '))
    return 0;
  if (!g_extensions_cached) {
    const char* extensions = GLText(GL_EXTENSIONS);
    if (!extensions)
      return 0;  // no context: nothing to keep
    g_extensions = extensions;
    g_extensions_cached = true;
  }
  return twExtensionListHas(g_extensions.c_str(), name) ? 1 : 0;
}

int twProbeGLCapabilities(twGLCapabilities* caps, void* device, uintptr_t window)
{
  if (!caps || caps->tag != twGLCapabilitiesTag)
    return 0;
  Report(caps, 1);

  twGLContext* probe = nullptr;
  // Format numbers start at 1, so 0 means that none was found; probe then stays null and takes the
  // failure path below.
  if (const int format = twGLChooseFormat(nullptr, 0, 16))
    probe = twGLCreateContext(nullptr, 0, format, 128, 128);
  if (!probe || !twGLMakeCurrent(probe)) {
    twGLDeleteContext(probe);
    twHasGLExtension(nullptr);
    return 0;
  }
  Report(caps, 2);
  // EGL answers its extension string without an entry point to look up.
  Report(caps, 3);

  CopyTruncated(caps->extensions, GLText(GL_EXTENSIONS));
  Report(caps, 4);
  const std::string windowSystem = twGLGetWindowSystemExtensions(probe);
  if (!windowSystem.empty()) {
    // Joined in a string of its own because the field is both source and target. The result is cut
    // to 8191 characters, so a long GL list can push out the window system's names.
    const std::string joined = std::string(caps->extensions) + " " + windowSystem;
    CopyTruncated(caps->extensions, joined.c_str());
  }
  Report(caps, 5);

  CopyTruncated(caps->renderer, GLText(GL_RENDERER));
  CopyTruncated(caps->version, GLText(GL_VERSION));
  CopyTruncated(caps->vendor, GLText(GL_VENDOR));
  Report(caps, 6);

  ReadLimits(caps);
  Report(caps, 7);
  ListFormats(caps, device, window);
  Report(caps, 8);

  // The record holds copies of the driver's strings, so it stays valid after the context is gone.
  twGLDeleteContext(probe);
  // The next probe may run on another driver's context.
  twHasGLExtension(nullptr);
  Report(caps, 9);
  return 1;
}
