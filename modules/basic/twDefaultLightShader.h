#pragma once
// The default-light pass (shader 10): the head light, or lights 1-7 from the
// application's light flags.

#include "twShaderAdaptor.h"

class twDefaultLightShader : public twShaderAdaptor {
public:
  void Draw(twShaderData* data, int flags) override;
};
