#pragma once
// A widget for testing the widget tool base without any of the module's
// widgets: a single handle that lives in window pixels.  Its position's x
// and y are the handle's pixel in the tool's coordinates (y up); a press
// within kReach pixels of it grabs it, and a drag puts it under the pointer
// (keeping the grab offset).  The matrix is left to the test: a singular
// one makes the tool's drag step singular.

#include "twWidgetAdaptor.h"

class WidgetTestPixelWidget : public twWidgetAdaptor {
public:
  static constexpr int kWidgetId = 99;
  static constexpr float kReach = 10.0f;

  WidgetTestPixelWidget();

  bool Pick(float x, float y, int* part) override;
  bool BeginDrag(float x, float y) override;
  bool Drag(float x, float y) override;
  bool EndDrag() override;

private:
  double grabX_ = 0.0, grabY_ = 0.0;
};
