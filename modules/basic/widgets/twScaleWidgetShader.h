#pragma once
// Draws the scale gizmo (widget 2) at a constant size on screen: a line
// and a small cube per shown axis, stretched by the drag's factors, and
// the centre square.

#include "twShaderAdaptor.h"
#include "twWidgetDrawing.h"

class twWidget;

class twScaleWidgetShader : public twShaderAdaptor {
public:
  static constexpr int kShaderId = 0xA0002;
  static constexpr int kWidgetId = 2;

  void Draw(twShaderData* data, int flags) override;
  // Draws `widget`, or the tool manager's widget 2 when it is null.
  void Draw(twShaderData* data, twWidget* widget);

private:
  twWidgetDrawing drawing_;
};
