#pragma once
// The record of the screen box widget (widget 7): a box in window pixels
// (y up) holding a cubic Bezier profile from its left to its right edge,
// for instance the weight falloff of a brush.

#include "twBezier2D.h"
#include "twWidgetData.h"

class twScreenBoxWidgetData : public twWidgetData {
public:
  twScreenBoxWidgetData()
  {
    const float middle = (box[0] + box[2]) / 2.0f;
    profile.AddKey({box[0], box[3], 0.0f, 0.0f, middle, box[3], 1});
    profile.AddKey({box[2], box[1], middle, box[1], 0.0f, 0.0f, 1});
  }

  // The inner handles keep their heights: the first key's outgoing handle
  // at the box top, the last key's incoming handle at the bottom.
  bool handleLock = false;
  // The end points stay on the left and right edges, y within the box.
  bool clamp = true;
  // xmin, ymin, xmax, ymax.
  float box[4] = {10.0f, 70.0f, 210.0f, 200.0f};
  twBezier2D profile;
};
