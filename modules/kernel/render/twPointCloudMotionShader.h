#pragma once
// The point clouds while the view moves (shader id 0x20003, render record
// twShaderDataPointCloudMotion, not read): a share of every cloud's points
// (long flag 0x2007E, per cent), unlit, without the pick marks, which
// belong to a camera that no longer holds.  In the alignment layout the
// moving and the stationary view keep to their own clouds; the other views
// get the plain thinned drawing.

#include "twShaderAdaptor.h"

class twPointCloudMotionShader : public twShaderAdaptor {
public:
  static constexpr int kShaderId = 0x20003;

  void Draw(twShaderData* data, int flags) override;

private:
  void DrawClouds();
  void DrawAlignment(int view);
};
