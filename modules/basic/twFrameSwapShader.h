#pragma once
// The frame-swap pass (shader 8): the 2-D overlays of a finished frame (text
// panels, thumbnail, monitor images, colour legend) and the buffer swap.

#include "twShaderAdaptor.h"

class twFrameSwapShader : public twShaderAdaptor {
public:
  void Draw(twShaderData* data, int flags) override;
};
