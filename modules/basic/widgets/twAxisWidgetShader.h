#pragma once
// Draws the axis widget (widget 6, shader 0xA0009): its three axes across
// the whole view (x red, y green, z blue), the grabbed axis alone while an
// axis is dragged, and the cyan centre square in window pixels.  The render
// record is not read; the widget is the tool manager's widget 6.

#include "twShaderAdaptor.h"
#include "twWidgetDrawing.h"

class twAxisWidget;

class twAxisWidgetShader : public twShaderAdaptor {
public:
  static constexpr int kShaderId = 0xA0009;

  void Draw(twShaderData* data, int flags) override;
  // The same with the widget given; null takes the tool manager's.
  void Draw(twShaderData* data, twAxisWidget* widget);

private:
  twWidgetDrawing gl_;
};
