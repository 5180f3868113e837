#pragma once
// The record of the axis widget (widget 6): its point and the far ends of
// its three axes as last projected to the view, and the pixel square
// around the point that picks the centre.

#include "twBox.h"
#include "twTranslationWidgetData.h"

class twAxisWidgetData : public twTranslationWidgetData {
public:
  twAxisWidgetData()
  {
    // The axes reach far beyond any scene.
    for (float& length : handleLength)
      length = 1e20f;
  }

  double screenOrigin[2] = {0.0, 0.0};
  double screenXEnd[2] = {0.0, 0.0};
  double screenYEnd[2] = {0.0, 0.0};
  double screenZEnd[2] = {0.0, 0.0};
  // Empty until the first pick or draw.
  twBox2d centreBox;
};
