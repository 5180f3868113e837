#pragma once
// The record of the XOR cross shader (shader 13): a screen cross, or a
// cross with a diamond, moved by the state word as the XOR rubber band is
// (0 erase, 1 show, 2 move).

#include "twShaderData.h"

class twShaderDataCrossXOR : public twShaderData {
public:
  twShaderDataCrossXOR() : twShaderData(13) {}

  int32_t state = 0;
  int32_t shape = 0;  // 0 cross, 1 cross with diamond
  float lineWidth = 1.0f;
  float halfSize = 10.0f;  // pixels
  float oldX = 0.0f, oldY = 0.0f;
  float newX = 0.0f, newY = 0.0f;
  // Set and cleared by the tools: whether they drew the cross onto the
  // picture (a frame since then has taken it away: twFrontBuffer.h).
  bool drawn = false;
};
