#pragma once
// The record of the translation widget and of the axis widget: the
// displacement of the current drag (the hit point now minus the hit point
// at the start), which manipulator tools build their translation from.

#include "twWidgetData.h"

class twTranslationWidgetData : public twWidgetData {
public:
  double dragOffset[3] = {0.0, 0.0, 0.0};
};
