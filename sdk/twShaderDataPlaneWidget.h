#pragma once
// The plane widget.

#include "twShaderData.h"

class twShaderDataPlaneWidget : public twShaderData {
public:
  twShaderDataPlaneWidget() : twShaderData(0xa0005) {}

  bool drawMode = true;
};
