#pragma once
// The axis widget (widget 6): three coordinate axes through a point, long
// enough to cross any view, with a small pixel square at the point.
// Dragging the square moves the point parallel to the screen; dragging an
// axis moves it along that axis.  Parts: 0 the centre, 2, 3, 4 the x, y and
// z axis.

#include "twAxisWidgetDataImpl.h"
#include "twMat4.h"
#include "twWidgetAdaptor.h"

class twCamera;

class twAxisWidget : public twWidgetAdaptor {
public:
  static constexpr int kWidgetId = 6;
  // Half-size in pixels of the centre square, and how far from an axis
  // line a pick still takes it.
  static constexpr double kPickRadius = 5.0;

  twAxisWidget();

  bool Pick(float x, float y, int* part) override;
  bool BeginDrag(float x, float y) override;
  bool Drag(float x, float y) override;
  bool EndDrag() override;
  twVec3f* GetDragOffset(twVec3f* out, float scale) override;
  int StepActivePart(bool forward) override;

  twAxisWidgetDataImpl* Data() { return static_cast<twAxisWidgetDataImpl*>(data_); }

  // The point (the drag position while dragging) and the far ends of the
  // three axes; ends[i] = point + length_i × (axis_i through the matrix).
  void GetAxisPoints(twVec3d& origin, twVec3d ends[3]);
  // Projects the point and the ends with the screen matrix into the record
  // and rebuilds the centre square around the projected point.
  void ProjectAxes(const twMat4d& screen, const twVec3d& origin, const twVec3d ends[3]);

private:

  // Where the mouse went down; every drag step is measured from there.
  float downX_ = 0.0f;
  float downY_ = 0.0f;
};
