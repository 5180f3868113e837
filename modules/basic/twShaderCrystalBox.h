#pragma once
// The crystal box (shader 0x10004), while bool flag 0x1014A is on: a
// translucent, flat-shaded glass box between the corners in vec3f flags
// 0x65000 and 0x65001, lit by light 0 and blended over what is drawn.  It
// writes no depth, and everything it changes of the GL state is put back.

#include "twShaderAdaptor.h"

class twShaderCrystalBox : public twShaderAdaptor {
public:
  void Draw(twShaderData* data, int flags) override;
};
