#pragma once
// The record of the XOR wire-sphere shader (shader 14): three circles about
// a centre, turned towards a direction, moved by the state word as the XOR
// rubber band is (0 erase, 1 show, 2 move).

#include "twShaderData.h"

class twShaderDataSphereXOR : public twShaderData {
public:
  twShaderDataSphereXOR() : twShaderData(14) {}

  int32_t state = 0;
  float lineWidth = 1.0f;
  float pointSize = 1.0f;
  float oldCenter[3] = {0, 0, 0};
  float angle = 0.0f;  // radians, of the shape at its old place
  float axis[3] = {0, 0, 1};
  bool rotated = false;
  float newCenter[3] = {0, 0, 0};
  float radius = 1.0f;
  float direction[3] = {0, 1, 0};
};
