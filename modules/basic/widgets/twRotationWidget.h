#pragma once
// The rotation gizmo (widget 1): an outer ring turns about the viewing
// direction, three axis rings about the widget's axes, and a grab inside
// the rings turns freely like a trackball.  A drag only reports its
// rotation (in the data record and through GetMatrix); EndDrag folds it
// into the widget matrix.  Ring sizes are pixels on screen at the centre.

#include "twRotationWidgetData.h"
#include "twWidgetAdaptor.h"

class twCamera;

class twRotationWidget : public twWidgetAdaptor {
public:
  static constexpr int kTrackball = 0;
  static constexpr int kViewRing = 1;
  static constexpr int kXRing = 2;
  static constexpr int kYRing = 3;
  static constexpr int kZRing = 4;

  twRotationWidget();

  bool Pick(float x, float y, int* part) override;
  bool BeginDrag(float x, float y) override;
  bool Drag(float x, float y) override;
  bool EndDrag() override;
  float* GetMatrix(float out[16]) override;

  // The rotation (x, y, z, w) of the last successful drag step of any
  // rotation widget; zero outside a drag.
  static const double* LastRotation();

private:
  twRotationWidgetData* Data() { return static_cast<twRotationWidgetData*>(data_); }
  // The ring picks as seen through (x, y): the part and the grab point.
  bool PickPoint(float x, float y, int& part, twVec3d& grab);

  double mouse_[2] = {0.0, 0.0};
  twVec3d grab_{0.0, 0.0, 0.0};
};
