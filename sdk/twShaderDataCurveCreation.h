#pragma once
// The curve being drawn by a curve tool (shader 0x40002).  No module of
// this system registers the shader: the tools put the record into their
// lists so that a curve module, once present, draws there.

#include "twShaderData.h"

#include <cstdint>

class twShaderDataCurveCreation : public twShaderData {
public:
  twShaderDataCurveCreation() : twShaderData(0x40002) {}

  // The curve the record draws, -1 for none; `mode` is the word after it.
  int32_t curveIndex = -1;
  int32_t mode = 0;
  bool option = true;
};
