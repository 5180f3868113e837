#pragma once
// The screen box (widget 7): a box in window pixels (y up, as the mouse
// positions arrive) holding a cubic Bezier profile from its left to its
// right edge.  Drags move the two inner handles (parts 2 and 3) and the two
// end points (parts 4 and 5); BeginDrag grabs only the inner handles, a
// caller that sees Pick succeed on an end point sets part 4 or 5 itself.

#include "twScreenBoxWidgetData.h"
#include "twWidgetAdaptor.h"

class twScreenBoxWidget : public twWidgetAdaptor {
public:
  static constexpr int kFirstHandle = 2;  // the first key's outgoing handle
  static constexpr int kLastHandle = 3;   // the last key's incoming handle
  static constexpr int kFirstPoint = 4;
  static constexpr int kLastPoint = 5;

  twScreenBoxWidget();

  bool Pick(float x, float y, int* part) override;
  bool BeginDrag(float x, float y) override;
  bool Drag(float x, float y) override;

private:
  twScreenBoxWidgetData* Data() { return static_cast<twScreenBoxWidgetData*>(data_); }
};
