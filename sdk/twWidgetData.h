#pragma once
// The data record of a widget: what its shader draws from and what tools
// read back.  Every widget's record starts with these members; the widget
// owns it and deletes it through the virtual destructor.

#include "twVec3.h"

class twWidgetData {
public:
  twWidgetData() = default;
  virtual ~twWidgetData() = default;
  twWidgetData(const twWidgetData&) = default;
  twWidgetData& operator=(const twWidgetData&) = default;

  // The widget has been placed: a tool that fits its primitive to the
  // widget (the plane tools) clears it when the next show or drop is to
  // fit again, and sets it once the fit is done.
  bool placed = false;
  // Mirrors the widget's dragging flag; shaders and picks test it.
  bool dragging = false;
  // Axis widget: draw the axes that are not bright, dimmed.  Translation
  // and scale widgets read it the same way.
  bool showGuides = false;
  // Axis widget: while the centre is dragged, show no axis bright.
  bool singleAxis = false;
  // The widget is in use: shaders draw it and tools pick it only while set.
  bool shown = false;
  // The handle being dragged (12: none) and its refinement (7: none).
  int32_t activePart = -1;
  int32_t activeSubPart = -1;
  // Length of the x, y and z handles.
  float handleLength[3] = {75.0f, 75.0f, 75.0f};
  // The handle directions before the widget matrix.
  twVec3f axes[3] = {twVec3f(1, 0, 0), twVec3f(0, 1, 0), twVec3f(0, 0, 1)};
};
