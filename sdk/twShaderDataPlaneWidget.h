#pragma once
// The render record of the plane widget's shader.

#include "twShaderData.h"

class twShaderDataPlaneWidget : public twShaderData {
public:
  twShaderDataPlaneWidget() : twShaderData(0xa0005) {}

  // Draw with the depth test on (the shader puts back the state it found).
  bool drawMode = true;
};
