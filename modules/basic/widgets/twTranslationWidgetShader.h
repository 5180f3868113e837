#pragma once
// Draws the translation gizmo (widget 0) at a constant size on screen: an
// arrow per shown axis and the centre square.

#include "twShaderAdaptor.h"
#include "twTranslationWidget.h"
#include "twWidgetDrawing.h"

class twCamera;

class twTranslationWidgetShader : public twShaderAdaptor {
public:
  static constexpr int kShaderId = 0xA0000;
  static constexpr int kWidgetId = 0;

  void Draw(twShaderData* data, int flags) override;

  // The gizmo drawing the scale shader shares: arrows, or lines ending in
  // cubes with the handles stretched by `factors` (null: 1).  `layout`
  // receives the window points the drawing used.
  static void DrawGizmo(twCamera* camera, int viewWidth, int viewHeight, twWidgetAdaptor& widget,
                        twWidgetDrawing& drawing, twTranslationWidget::HandleLayout& layout, const float* factors,
                        bool cubes);

private:
  twWidgetDrawing drawing_;
};
