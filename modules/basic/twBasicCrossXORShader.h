#pragma once
// The XOR screen cross of the tools (shader 13): a cross, or a cross inside
// a diamond, in window pixels, shown, moved and taken away by the record's
// state word.

#include "twXORShaderBase.h"

class twBasicCrossXORShader : public twXORShaderBase {
public:
  void Draw(twShaderData* data, int flags) override;
};
