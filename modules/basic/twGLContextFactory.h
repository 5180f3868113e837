#pragma once
// The OpenGL context of every view, made by one of four creators that the
// init-GL pass tries in the order of the view's context mode.
//
// The selection state is one per module and never reset: the first
// creator that scans the formats fixes the format of every later view.
// While nothing has scanned, the generic creator (the driver's own choice
// of 8-bit colour and 24-bit depth) announces itself, probes the driver and
// lists nothing; the format creator fixes its first argument for good.
//
// A window keeps the first format it is given, as a window's pixel format
// does: an X11 window's visual is fixed when it is made, so only formats of
// that visual are accepted, and a second, different one is refused.  The
// context of a window is always made with the format the window keeps.
// Offscreen targets take any of their formats, as often as asked.
//
// All diagnostics go to standard output, flushed when a creator returns.
// The state is unguarded: views are opened one at a time, under the
// kernel's API lock.

#include "twGLCapabilities.h"
#include "twGLContext.h"
#include "twGLFormatChooser.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// The flag word of a format in the listing, bit for bit the pixel-format
// flags the listing has always printed.
namespace twGLFormatFlag {
inline constexpr uint32_t kDoubleBuffer = 0x00000001;
inline constexpr uint32_t kStereo = 0x00000002;
inline constexpr uint32_t kDrawToWindow = 0x00000004;
inline constexpr uint32_t kDrawToBitmap = 0x00000008;
inline constexpr uint32_t kSupportGDI = 0x00000010;
inline constexpr uint32_t kSupportOpenGL = 0x00000020;
inline constexpr uint32_t kGenericFormat = 0x00000040;
inline constexpr uint32_t kSwapExchange = 0x00000200;
inline constexpr uint32_t kSwapCopy = 0x00000400;
inline constexpr uint32_t kSwapLayerBuffers = 0x00000800;
inline constexpr uint32_t kGenericAccelerated = 0x00001000;
inline constexpr uint32_t kSupportDirectDraw = 0x00002000;
}  // namespace twGLFormatFlag

uint32_t twGLFormatFlags(const twGLFormat& format);

class twGLContextFactory {
public:
  twGLContextFactory();
  // The module's own selection state, shared by all views.
  static twGLContextFactory& Module();

  // Each returns a context already current, or null.  Width and height
  // size an offscreen target (device null, window 0) and are ignored on a
  // window.
  twGLContext* CreateGeneric(void* device, uintptr_t window, int width, int height);
  twGLContext* CreateWithFormat(void* device, uintptr_t window, int width, int height, int formatIndex);
  twGLContext* CreateHardware(void* device, uintptr_t window, int width, int height);
  twGLContext* CreateSoftware(void* device, uintptr_t window, int width, int height);

  // Whether the format last applied keeps red at bit 16 (BGR order).
  bool IsRedShift16() const { return red_shift_16_; }
  bool IsFirstScan() const { return first_scan_; }
  const twGLFormatChooser& Chooser() const { return chooser_; }
  const twGLCapabilities& Capabilities() const { return *capabilities_; }

  // Gives a window its format: true when the format is one of the
  // window's visual and the window has no format yet or already this one.
  // Offscreen targets accept each of their formats every time.
  bool SetPixelFormat(void* device, uintptr_t window, int formatIndex);

private:
  void PrintBanner(void* device, uintptr_t window);
  static void PrintFormat(const twGLFormat& format);
  // The banner, then the listing of every OpenGL format of the target: the
  // first run of a scanning creator.
  std::vector<twGLFormat> PrintBannerAndFormats(void* device, uintptr_t window);
  twGLContext* ApplyChosenFormat(void* device, uintptr_t window, int width, int height);
  twGLContext* CreateContextAndFonts(void* device, uintptr_t window, int width, int height, int formatIndex);

  bool first_scan_ = true;
  bool red_shift_16_ = true;
  twGLFormatChooser chooser_;
  std::map<std::pair<void*, uintptr_t>, int> window_formats_;
  std::unique_ptr<twGLCapabilities> capabilities_;
};

// The creators of the init-GL pass, on the module's state.
twGLContext* twCreateGLContext(void* device, uintptr_t window, int width, int height);
twGLContext* twCreateGLContextWithFormat(void* device, uintptr_t window, int width, int height, int formatIndex);
twGLContext* twCreateHardwareGLContext(void* device, uintptr_t window, int width, int height);
twGLContext* twCreateSoftwareGLContext(void* device, uintptr_t window, int width, int height);

// Presents the frame of the context current on this thread; the frame-swap
// pass runs with its view's context current, and the device a view holds
// does not name one window.  1 on success.
int twSwapGLBuffers(void* device);
void* twGetGLProcAddress(const char* name);
bool twIsRedShift16();
