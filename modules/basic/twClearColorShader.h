#pragma once
// The clear-colour pass (shader 9): clears the frame's colour and depth
// buffers, or draws the background gradient first, as its record asks.

#include "twShaderAdaptor.h"

class twClearColorShader : public twShaderAdaptor {
public:
  void Draw(twShaderData* data, int flags) override;
};
