#pragma once
// The init-GL pass (shader id 0): creates the rendering context of a view
// whose record asks for one, by the creators in the order of its context
// mode, and puts the new context into the state every other pass assumes.
// The context is left current.

#include "twShaderAdaptor.h"

class twInitOpenGLShader : public twShaderAdaptor {
public:
  void Draw(twShaderData* data, int flags) override;
};
