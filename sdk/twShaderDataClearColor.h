#pragma once
// Clearing of a frame.  `drawBuffer` 0 back, 1 front, other values
// leave the buffer alone.  `clearMode` 0 nothing, 1 colour, 2 depth, 3
// colour and depth, 4 colour to white, 5 colour (white) and depth.  With
// `useBackgroundFlags` the colour comes from the application's background
// flags instead of `color`.

#include "twShaderData.h"

class twShaderDataClearColor : public twShaderData {
public:
  twShaderDataClearColor() : twShaderData(9) { skipInLightMode = false; }

  int32_t clearMode = 3;
  int32_t drawBuffer = 0;
  bool useBackgroundFlags = true;
  float color[4] = {0.2863f, 0.2824f, 0.5804f, 0.0f};
};
