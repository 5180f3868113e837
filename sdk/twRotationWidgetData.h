#pragma once
// The record of the rotation widget (widget 1): which axes carry an arrow,
// the ring sizes and the rotation of the current drag.

#include "twWidgetData.h"

class twRotationWidgetData : public twWidgetData {
public:
  // Draw an arrow along the x, y and z axis of the frame.
  bool arrows[3] = {false, false, false};
  // Radius of the view ring, in pixels on screen.
  double outerRadius = 75.0;
  // Radius of the three axis rings and of the trackball sphere.
  double ringRadius = 60.0;
  // From the grab point to the current point: x, y, z, w.
  double rotation[4] = {0.0, 0.0, 0.0, 0.0};
};
