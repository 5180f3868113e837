#pragma once
// Frame set-up: projection, viewport and depth state of a frame;
// optionally restores the current mesh's image layer.  The print fields are
// filled by twDisplayMgr::PrintDisplay.  The own-viewport fields give a
// frame its own viewport instead of the whole view.

#include "twShaderData.h"

class twShaderDataFrameSetup : public twShaderData {
public:
  twShaderDataFrameSetup() : twShaderData(1) { skipInLightMode = false; }

  bool useImage = false;
  int32_t imageLayer = 0;
  bool printing = false;
  int32_t printArg1 = 0;
  int32_t printArg2 = 0;
  int32_t printWidth = 0;
  int32_t printHeight = 0;
  bool ownViewport = false;
  int32_t viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;
};
