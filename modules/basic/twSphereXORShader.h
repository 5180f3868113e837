#pragma once
// The XOR wire sphere of the tools (shader 14): three great circles about a
// centre, turned so that the circle of the xz plane faces the record's
// direction, shown, moved and taken away by the record's state word.

#include "twXORShaderBase.h"

class twSphereXORShader : public twXORShaderBase {
public:
  void Draw(twShaderData* data, int flags) override;
};
