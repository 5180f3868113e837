#pragma once
// 2-D drawing on top of a frame, in window pixels of the active view (origin
// bottom left): the helpers that the frame-swap overlays, the overlay passes
// and the widget shaders share.
//
// An overlay series starts the 2-D state once, on the first overlay that
// actually draws, and ends it once:
//
//   twOverlay2D overlay(display);
//   if (panel shown) { overlay.Start(); ...draw... }
//   if (legend shown) { overlay.Start(); ...draw... }
//   overlay.Finish();   // or let the destructor do it

#include <string>

class twDisplayMgr;

class twOverlay2D {
public:
  explicit twOverlay2D(twDisplayMgr* display) : display_(display) {}
  ~twOverlay2D() { Finish(); }
  twOverlay2D(const twOverlay2D&) = delete;
  twOverlay2D& operator=(const twOverlay2D&) = delete;

  // The first call pushes the 2-D matrices and turns lighting, depth test
  // and depth writes off and colour material on; later calls do nothing.
  void Start();
  bool Started() const { return started_; }
  // Pops the matrices when Start ran.  The state that Start changed is left
  // for the next pass to set, as the frame passes do.
  void Finish();

  // Pushes both matrices: an orthographic projection of the active view's
  // pixels (depth -1000..1000) and an identity model-view.
  static void Begin2DOverlay(twDisplayMgr* display);
  static void End2DOverlay();
  // 8-bit text through the bitmap-font lists (Arial at 2000, else the
  // system font at 1000); nothing without either.
  static void DrawText2D(const char* text, float x, float y);
  static void DrawText2D(const std::string& text, float x, float y) { DrawText2D(text.c_str(), x, y); }
  static void FillRect2D(float x0, float y0, float x1, float y1);
  static void OutlineRect2D(float x0, float y0, float x1, float y1);
  // A wide text as the fonts' bytes: Latin-1, '?' for what it cannot hold.
  // Never through the locale, which the host may have set to anything.
  static std::string FontBytes(const wchar_t* text);

private:
  twDisplayMgr* display_;
  bool started_ = false;
};
