#pragma once
// Markers (no module of this system draws them).

#include "twShaderData.h"

class twShaderDataMarker : public twShaderData {
public:
  twShaderDataMarker() : twShaderData(0x60000) {}

  int32_t style = 0;
  bool flagA = false;
  bool flagB = false;
};
