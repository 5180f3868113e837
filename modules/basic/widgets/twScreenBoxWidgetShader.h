#pragma once
// Draws the screen box (widget 7) in window pixels: the box, its profile
// curve in red and the curve's two inner handles, optionally straight into
// the front or back buffer.

#include "twShaderAdaptor.h"
#include "twWidgetDrawing.h"

class twScreenBoxWidgetShader : public twShaderAdaptor {
public:
  static constexpr int kShaderId = 0xA000A;
  static constexpr int kWidgetId = 7;

  void Draw(twShaderData* data, int flags) override;

private:
  twWidgetDrawing drawing_;
};
