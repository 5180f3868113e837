#pragma once
// The scale gizmo (widget 2): the centre square scales uniformly with the
// horizontal mouse travel, the three axis handles along their axis (or all
// three alike under the data record's uniform lock).  A drag only reports
// the factors; EndDrag commits the drag position and sets them back to 1.
// The handles are laid out as the translation gizmo's.

#include "twScaleWidgetData.h"
#include "twTranslationWidget.h"
#include "twWidgetAdaptor.h"

class twCamera;

class twScaleWidget : public twWidgetAdaptor {
public:
  static constexpr int kCentre = 0;
  static constexpr int kXAxis = 2;

  twScaleWidget();

  bool Pick(float x, float y, int* part) override;
  bool BeginDrag(float x, float y) override;
  bool Drag(float x, float y) override;
  bool EndDrag() override;

  // The layout that the last pick or draw of the scale gizmo left.
  static twTranslationWidget::HandleLayout& LastLayout();

private:
  twScaleWidgetData* Data() { return static_cast<twScaleWidgetData*>(data_); }
  void ResetFactors();

  float mouse_[2] = {0.0f, 0.0f};
};
