#pragma once
// Planar poly-lines (no module of this system draws them).

#include "twShaderData.h"

class twShaderDataPlanarPolyLineDefault : public twShaderData {
public:
  twShaderDataPlanarPolyLineDefault() : twShaderData(0x40008) {}

  int32_t style = 0;
  bool flag = false;
};
