/*
 * Creates GL contexts with their bitmap fonts, by four routes that differ in how the pixel format
 * is picked: a generic choice, a given number, or a scan for hardware or software formats. One
 * factory object serves all callers and keeps the chosen format, the format held by each window
 * and whether the first scan has been made. The first call by number, hardware or software prints
 * the driver's banner and format list and settles the choice; later calls reuse it, whichever of
 * these routes they take. All routes end in CreateContextAndFonts.
 */
#include "twGLContextFactory.h"

#include <cstdio>
#include <vector>

namespace {

// The stock system font and the Arial of every view's text, as bitmap
// display lists at fixed bases that the text helpers look for.  The system
// font was a bold sans serif of 16-pixel cells, about 13 pixels to the em.
constexpr unsigned kSystemFontBase = 1000;
// With 255 lists from 1000 and 256 from 2000, the two fonts occupy separate ranges, 1000 to 1254
// and 2000 to 2255. A larger count or a moved base must keep them apart.
constexpr int kSystemFontCount = 255;
constexpr const char* kSystemFontFamily = "sans-serif:bold";
constexpr int kSystemFontPixels = 13;
constexpr unsigned kArialBase = 2000;
constexpr int kArialCount = 256;
constexpr const char* kArialFamily = "Arial";
constexpr int kArialPixels = 12;

// Standard output is flushed on every way out of a creator, so that the
// host's log shows each creation as it happens.
struct FlushOnReturn {
  ~FlushOnReturn() { std::fflush(stdout); }
};

// Both handles have to be empty; a device without a window, or the reverse, counts as a window
// target.
bool IsOffscreen(void* device, uintptr_t window) { return !device && window == 0; }

// A number that names no format describes as zeros, so that its red shift
// clears the BGR report.
twGLFormat Describe(const std::vector<twGLFormat>& formats, int index)
{
  // Format numbers are 1-based, so number 1 is element 0 of the list, and both 0 and size + 1 fall
  // outside.
  if (index < 1 || index > static_cast<int>(formats.size()))
    return twGLFormat{};
  return formats[static_cast<size_t>(index - 1)];
}

}  // namespace

uint32_t twGLFormatFlags(const twGLFormat& format)
{
  uint32_t flags = 0;
  if (format.doubleBuffer)
    flags |= twGLFormatFlag::kDoubleBuffer;
  if (format.stereo)
    flags |= twGLFormatFlag::kStereo;
  if (format.drawToWindow)
    flags |= twGLFormatFlag::kDrawToWindow;
  if (format.drawToBitmap)
    flags |= twGLFormatFlag::kDrawToBitmap;
  if (format.supportOpenGL)
    flags |= twGLFormatFlag::kSupportOpenGL;
  // An accelerated generic format gets the generic bit too, so testing that bit alone finds both
  // kinds.
  if (format.generic || format.genericAccelerated)
    flags |= twGLFormatFlag::kGenericFormat;
  if (format.genericAccelerated)
    flags |= twGLFormatFlag::kGenericAccelerated;
  return flags;
}

// The record holds over 8 KB of text besides its format table, so it lives on the heap.
// make_unique clears it, which makes the banner print empty strings if the very first probe fails.
twGLContextFactory::twGLContextFactory() : capabilities_(std::make_unique<twGLCapabilities>()) {}

twGLContextFactory& twGLContextFactory::Module()
{
  // Built on the first call and kept until the program ends, so the format choice and the window
  // table outlast any single context.
  static twGLContextFactory factory;
  return factory;
}

bool twGLContextFactory::SetPixelFormat(void* device, uintptr_t window, int formatIndex)
{
  const auto formats = twGLListFormats(device, window);
  if (formatIndex < 1 || formatIndex > static_cast<int>(formats.size()))
    return false;
  // Offscreen targets all share the same empty handles, so no format is remembered for them and
  // each creation may use another one.
  if (IsOffscreen(device, window))
    return true;
  // A window keeps the first format it is given. Once it holds 5, asking for 5 again succeeds and
  // asking for 7 fails, leaving the entry at 5.
  const auto [it, added] = window_formats_.try_emplace({device, window}, formatIndex);
  return added || it->second == formatIndex;
}

void twGLContextFactory::PrintBanner(void* device, uintptr_t window)
{
  std::printf("Build Date  %s, %s\n", __DATE__, __TIME__);
  twGLCapabilities& caps = *capabilities_;
  // The probe refuses a record without this tag, so it has to be set before the call.
  caps.tag = twGLCapabilitiesTag;
  caps.progress = nullptr;
  // A failed probe leaves whatever the record held; the banner prints it.
  twProbeGLCapabilities(&caps, device, window);
  // Puts each extension on its own line by changing the record itself. That copy no longer suits
  // twExtensionListHas, which takes only spaces as separators.
  for (char* c = caps.extensions; *c; ++c)
    if (*c == ' ')
      *c = '\n';
  std::printf("Verder name %s\n", caps.vendor);
  std::printf("Version %s\n", caps.version);
  std::printf("Driver Name %s\n", caps.renderer);
  std::printf("Extensions %s\n", caps.extensions);
}

std::vector<twGLFormat> twGLContextFactory::PrintBannerAndFormats(void* device, uintptr_t window)
{
  PrintBanner(device, window);
  std::vector<twGLFormat> formats = twGLListFormats(device, window);
  for (const twGLFormat& format : formats)
    if (format.supportOpenGL)
      PrintFormat(format);
  // The whole list is returned, including formats that were not printed, because a format's number
  // is its position plus one and filtering would shift it.
  return formats;
}

void twGLContextFactory::PrintFormat(const twGLFormat& format)
{
  namespace flag = twGLFormatFlag;
  const uint32_t f = twGLFormatFlags(format);
  // The masked value is printed, not 0 or 1.
  const auto bit = [f](uint32_t mask) { return static_cast<int>(f & mask); };
  std::printf("Visual: %d, %x, db(%d) st(%d) dw(%d) bmp(%d) gdi(%d) ogl(%d) se(%d) sc(%d) sl(%d) ac(%d) sd(%d)\n",
              format.index, f, bit(flag::kDoubleBuffer), bit(flag::kStereo), bit(flag::kDrawToWindow),
              bit(flag::kDrawToBitmap), bit(flag::kSupportGDI), bit(flag::kSupportOpenGL), bit(flag::kSwapExchange),
              bit(flag::kSwapCopy), bit(flag::kSwapLayerBuffers), bit(flag::kGenericAccelerated),
              bit(flag::kSupportDirectDraw));
  // Counts as hardware only when neither bit is set, so an accelerated generic format prints HA0
  // even though its ac field is not zero.
  const int hardware = bit(flag::kGenericFormat | flag::kGenericAccelerated) == 0 ? 1 : 0;
  std::printf("CD%d R%d(%d) G%d(%d) B%d(%d) A%d(%d) Z%d ACC%d, ST%d AUX%d, HA%d OL%d UL%d\n", format.colorBits,
              format.redBits, format.redShift, format.greenBits, format.greenShift, format.blueBits,
              format.blueShift, format.alphaBits, format.alphaShift, format.depthBits, format.accumBits,
              format.stencilBits, format.auxBuffers, hardware, format.overlayPlanes & 0xF,
              format.underlayPlanes & 0xF);
}

twGLContext* twGLContextFactory::CreateContextAndFonts(void* device, uintptr_t window, int width, int height,
                                                       int formatIndex)
{
  // The context takes the format the window keeps, whichever was asked.
  if (!IsOffscreen(device, window)) {
    // SetPixelFormat may have refused the requested number because the window already holds
    // another; the held one wins here.
    const auto it = window_formats_.find({device, window});
    if (it != window_formats_.end())
      formatIndex = it->second;
  }
  twGLContext* context = twGLCreateContext(device, window, formatIndex, width, height);
  if (!context)
    return nullptr;
  // The fonts are display lists, which go into the current context, so this must succeed before
  // they are built. On failure the context is deleted here, and the caller gets null with nothing
  // to release.
  if (!twGLMakeCurrent(context)) {
    twGLDeleteContext(context);
    return nullptr;
  }
  // A view without fonts still draws; its labels are left out.
  twGLBuildBitmapFont(kSystemFontFamily, kSystemFontPixels, 0, kSystemFontCount, kSystemFontBase);
  twGLBuildBitmapFont(kArialFamily, kArialPixels, 0, kArialCount, kArialBase);
  return context;
}

twGLContext* twGLContextFactory::ApplyChosenFormat(void* device, uintptr_t window, int width, int height)
{
  if (!chooser_.HasChoice())
    return nullptr;
  const int chosen = chooser_.ChosenIndex();
  // A red shift of 16 means that red sits above green and blue in the pixel value, so on a
  // little-endian machine the bytes lie in memory as blue, green, red.
  red_shift_16_ = Describe(twGLListFormats(device, window), chosen).redShift == 16;

  // Zero can stand for "none applied yet" because format numbers start at 1. The chosen format is
  // tried first, then the chooser's fallbacks in order up to the first one accepted, and last a
  // fresh choice by twGLChooseFormat.
  int applied = SetPixelFormat(device, window, chosen) ? chosen : 0;
  for (const int fallback : chooser_.FallbackOrder()) {
    if (applied)
      break;
    if (SetPixelFormat(device, window, fallback))
      applied = fallback;
  }
  if (!applied) {
    const int last = twGLChooseFormat(device, window, 16);
    if (!last || !SetPixelFormat(device, window, last))
      return nullptr;
    applied = last;
  }
  return CreateContextAndFonts(device, window, width, height, applied);
}

twGLContext* twGLContextFactory::CreateGeneric(void* device, uintptr_t window, int width, int height)
{
  FlushOnReturn flush;
  // This route works only until one of the other three has made the first scan. It never clears
  // the mark itself, so repeated generic calls each print the banner again.
  if (!first_scan_)
    return nullptr;
  std::printf("OpenGL Render\n");
  PrintBanner(device, window);

  const int index = twGLChooseFormat(device, window, 24);
  if (index) {
    // The result can be ignored: if the window already keeps another format, CreateContextAndFonts
    // looks that one up.
    SetPixelFormat(device, window, index);
    const twGLFormat format = Describe(twGLListFormats(device, window), index);
    PrintFormat(format);
    if (twGLFormatChooser::ColorBits(format) < 24) {
      std::printf("System visual is 16 bit\n");
      return nullptr;
    }
  }
  return CreateContextAndFonts(device, window, width, height, index);
}

twGLContext* twGLContextFactory::CreateWithFormat(void* device, uintptr_t window, int width, int height,
                                                  int formatIndex)
{
  FlushOnReturn flush;
  if (first_scan_) {
    std::printf("Special OpenGL Render %d\n", formatIndex);
    const auto formats = PrintBannerAndFormats(device, window);
    twGLFormat fixed = Describe(formats, formatIndex);
    // For a number outside the list Describe returns zeros, index included, so the number is put
    // back for the chooser to remember. With 40 formats and a request for 99, SetPixelFormat later
    // refuses 99 and the creator returns null.
    fixed.index = formatIndex;
    chooser_.Choose(fixed);
    first_scan_ = false;
  }
  if (!chooser_.HasChoice())
    return nullptr;

  // After the first scan the formatIndex argument no longer matters; the remembered choice is
  // used.
  const int chosen = chooser_.ChosenIndex();
  std::printf("Visual select: %d\n", chosen);
  red_shift_16_ = Describe(twGLListFormats(device, window), chosen).redShift == 16;
  // No fallback is tried here, unlike in ApplyChosenFormat: the caller named a format and gets
  // that one or null.
  if (!SetPixelFormat(device, window, chosen))
    return nullptr;
  return CreateContextAndFonts(device, window, width, height, chosen);
}

twGLContext* twGLContextFactory::CreateHardware(void* device, uintptr_t window, int width, int height)
{
  FlushOnReturn flush;
  if (first_scan_) {
    std::printf("Hardware OpenGL Render\n");
    const auto formats = PrintBannerAndFormats(device, window);
    // The scan is told whether the target is offscreen, and its choice stays in the chooser for
    // later creations, even those for another kind of target.
    chooser_.ScanHardware(formats, IsOffscreen(device, window));
    std::printf("Total PixelFormat %d\n", static_cast<int>(formats.size()));
    std::printf("PixelFormat select: %d (Color %d, Z %d)\n", chooser_.ChosenIndex(), chooser_.ChosenColorBits(),
                chooser_.ChosenDepthBits());
    first_scan_ = false;
  }
  return ApplyChosenFormat(device, window, width, height);
}

twGLContext* twGLContextFactory::CreateSoftware(void* device, uintptr_t window, int width, int height)
{
  FlushOnReturn flush;
  if (first_scan_) {
    std::printf("Software OpenGL Render\n");
    const auto formats = PrintBannerAndFormats(device, window);
    chooser_.ScanSoftware(formats, IsOffscreen(device, window));
    first_scan_ = false;
  }
  // Stands outside the first-scan block, so the selection is printed on each software creation,
  // while the hardware route prints its own once.
  if (chooser_.HasChoice())
    std::printf("Visual select: %d (Color %d, Z %d)\n", chooser_.ChosenIndex(), chooser_.ChosenColorBits(),
                chooser_.ChosenDepthBits());
  return ApplyChosenFormat(device, window, width, height);
}

// The free creators go through the shared factory, so a scan made through one of them is seen by
// the others.
twGLContext* twCreateGLContext(void* device, uintptr_t window, int width, int height)
{
  return twGLContextFactory::Module().CreateGeneric(device, window, width, height);
}

twGLContext* twCreateGLContextWithFormat(void* device, uintptr_t window, int width, int height, int formatIndex)
{
  return twGLContextFactory::Module().CreateWithFormat(device, window, width, height, formatIndex);
}

twGLContext* twCreateHardwareGLContext(void* device, uintptr_t window, int width, int height)
{
  return twGLContextFactory::Module().CreateHardware(device, window, width, height);
}

twGLContext* twCreateSoftwareGLContext(void* device, uintptr_t window, int width, int height)
{
  return twGLContextFactory::Module().CreateSoftware(device, window, width, height);
}

// The argument is ignored; the swap is always asked for with a null context, and its result
// becomes 1 or 0.
int twSwapGLBuffers(void*) { return twGLSwapBuffers(nullptr) ? 1 : 0; }

void* twGetGLProcAddress(const char* name) { return twGLGetProcAddress(name); }

bool twIsRedShift16() { return twGLContextFactory::Module().IsRedShift16(); }
