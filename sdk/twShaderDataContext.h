#pragma once
// The view record of the display manager and the record of the
// context-creating shader: while `initialised` is 0 the shader creates a
// rendering context on the view's target by `contextMode` (-3, -2, -1 or a
// format number from 0) and fills the results.  On this platform
// `deviceContext` is the host's X11 Display* (null offscreen) and `window`
// the X11 window id (0 offscreen); `renderContext` is the platform layer's
// context.

#include "twShaderData.h"

class twShaderDataContext : public twShaderData {
public:
  twShaderDataContext() : twShaderData(0) {}

  int32_t initialised = -1;  // the shader acts only while it is 0
  int32_t contextMode = -1;
  uintptr_t window = 0;
  void* deviceContext = nullptr;
  void* renderContext = nullptr;
  // Names `renderContext` for good: a new context gets a new number (0
  // while there is none).  GL objects kept per context are kept under it.
  uint32_t contextSerial = 0;
  int32_t width = 0;  // -1 once the view is closed
  int32_t height = 0;
  int32_t redBits = 0, greenBits = 0, blueBits = 0;
  // The colour order is BGR: the chosen format keeps red at bit 16.
  bool capabilityFlag = true;
  void (*lockArrays)(int first, int count) = nullptr;
  void (*unlockArrays)() = nullptr;
  // twFrontBuffer's copy of the frame a window shows, kept by the frame
  // swap so that overlays drawn between frames can land on it.  The texture
  // belongs to `renderContext` and goes with it: whoever deletes the
  // context resets these fields (twFrontBuffer::Forget).
  uint32_t shownFrameTexture = 0;
  int32_t shownFrameWidth = 0, shownFrameHeight = 0;
  bool shownFrameKept = false;
  // Counts the frames the view has finished: a frame replaces the whole
  // picture, XOR shapes on it included (twFrontBuffer::ShownFrame).
  uint32_t frameSerial = 0;
};
