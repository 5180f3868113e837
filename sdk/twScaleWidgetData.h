#pragma once
// The record of the scale widget (widget 2): the scale factors of the
// current drag along x, y and z.

#include "twWidgetData.h"

class twScaleWidgetData : public twWidgetData {
public:
  // An axis drag scales all three axes alike.
  bool uniformLock = false;
  float factors[3] = {1.0f, 1.0f, 1.0f};
};
