#pragma once
// The ground grid, style 0 or 1.

#include "twShaderData.h"

class twShaderDataBasicGrid : public twShaderData {
public:
  twShaderDataBasicGrid() : twShaderData(11) {}

  int32_t gridStyle = 0;
};
