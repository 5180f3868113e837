#pragma once
// The screen-axis triad and view label.  The display manager sets
// `drawMode` before each draw.

#include "twShaderData.h"

class twShaderDataScreenAxis : public twShaderData {
public:
  twShaderDataScreenAxis() : twShaderData(2) {}

  bool drawMode = true;
  bool flagA = false;
};
