#pragma once
// The plane widget's handles on an analytic cylinder: the frame of the
// cylinder is the patch (radii along u and v, height along the normal), so
// corners and edges change the radii and turn or tilt the axis, the body
// moves it and the thickness handles set the height symmetrically.  The
// cylinder is the one whose id long flag 0x27004 holds.

#include "twPlaneWidget.h"

class twAnalyticCylinder;

class twCylinderWidget : public twPlaneWidget {
public:
  twCylinderWidget();
  ~twCylinderWidget() override;

  void SetPosition(double x, double y, double z) override;
  twVec3d* GetPosition(twVec3d* out) override;
  bool BeginDrag(float x, float y) override;
  bool Drag(float x, float y) override;
  // Turns the cylinder's axis to the next preset normal.
  bool StepOrientation(bool forward) override;

private:
  twAnalyticCylinder* BoundCylinder();
};
