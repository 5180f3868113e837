#pragma once
// The render record of the screenbox widget's shader.

#include "twShaderData.h"

class twShaderDataScreenBoxWidget : public twShaderData {
public:
  twShaderDataScreenBoxWidget() : twShaderData(0xa000a) {}
  // bufferMode (twShaderData): 1 draws into the front buffer, 2 into the
  // back buffer, anything else leaves the draw buffer as it is.  The
  // per-view flags (inView) say in which views the box shows.
};
