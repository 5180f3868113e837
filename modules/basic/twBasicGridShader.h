#pragma once
// The grid (shader 11), while bool flag 0x1014B is on.  Kind 0 is the floor
// grid: in a perspective or orthographic view a 200 x 200 grid of unit
// squares on the floor (the xz plane with y up, else the xy plane), every
// fifth line set apart, with the world axes drawn over it; in an axis view
// just the two world axes through the projected origin, in black across the
// whole view.  Kind 1 is a red unit square in the xy plane.

#include "twShaderAdaptor.h"

class twBasicGridShader : public twShaderAdaptor {
public:
  void Draw(twShaderData* data, int flags) override;
};
