#pragma once
// The XOR wire sphere of the tools (shader 14): three great circles about a
// centre, shown, moved and taken away by the record's state word.  A
// sphere whose direction leaves the y axis is turned about n x y by the
// angle between them: the inverse of the turn that takes y onto the
// direction, kept so that the shapes of existing callers keep their
// orientation.

#include "twXORShaderBase.h"

class twSphereXORShader : public twXORShaderBase {
public:
  void Draw(twShaderData* data, int flags) override;
};
