#pragma once
// The end of a frame: overlays, optional image-layer capture, and the
// buffer swap of the view unless `swapBuffers` is false.

#include "twShaderData.h"

class twShaderDataFrameSwap : public twShaderData {
public:
  twShaderDataFrameSwap() : twShaderData(8) { skipInLightMode = false; }

  bool swapBuffers = true;
  bool useImage = false;
  int32_t imageLayer = 0;
  int32_t imageArg = 0;
  bool flagA = false;
  bool flagB = false;
};
