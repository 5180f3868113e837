#pragma once
// The offscreen view the display tests draw on, and what they look for in
// its frames: its size, the kernel's passes and flags they switch, and the
// colours of the picture.  Kept in one place so that the tests agree on
// what a view of the test host looks like.

#include "Picture.h"
#include "twMat4.h"
#include "twViewFlags.h"

#include <GL/gl.h>

namespace test_view {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr int kWidth = 640, kHeight = 480;

// The empty-scene pass: frame set-up, light, clear and the overlays.
inline constexpr int kEmptyScenePass = 0x10000001;
inline constexpr int kBackgroundModeFlag = 0x20073, kFlatColourFlag = 0x60000;
inline constexpr int kHeadLightFlag = twViewFlag::kHeadLight;

// The kernel's flat background, (0.2, 0.4, 0.6).
inline const Pixel kBackground = {51, 102, 153};
inline const Pixel kWhite = {255, 255, 255};
inline const Pixel kBlack = {0, 0, 0};
inline const Pixel kRed = {255, 0, 0};
inline const Pixel kGreen = {0, 255, 0};

// OpenGL keeps its matrices column by column; ours are row-major.
inline twMat4d GLMatrix(GLenum which)
{
  twMat4d m;
  glGetDoublev(which, m.m);
  return m.Transposed();
}

}  // namespace test_view
