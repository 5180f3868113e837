#pragma once
// Draws the rotation gizmo (widget 1) at a constant size on screen: the
// view ring, the three axis rings (their front halves when more than one
// is in use), optional axis arrows and, when idle, a faint trackball disc.

#include "twShaderAdaptor.h"
#include "twWidgetDrawing.h"

class twRotationWidget;
class twWidget;

class twRotationWidgetShader : public twShaderAdaptor {
public:
  static constexpr int kShaderId = 0xA0001;
  static constexpr int kWidgetId = 1;

  void Draw(twShaderData* data, int flags) override;
  // Draws `widget`, or the tool manager's widget 1 when it is null.
  void Draw(twShaderData* data, twWidget* widget);

private:
  twWidgetDrawing drawing_;
};
