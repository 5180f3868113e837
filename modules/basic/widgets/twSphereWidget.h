#pragma once
// The plane widget's handles on an analytic sphere: the sphere's frame is
// the patch (semi-axes along u, v and the normal), so the corners and edges
// change its extents, the body moves it and the thickness handles set the
// extent along the normal.  The sphere is the one whose id long flag
// 0x27006 holds.

#include "twPlaneWidget.h"

class twAnalyticSphere;

class twSphereWidget : public twPlaneWidget {
public:
  twSphereWidget();
  ~twSphereWidget() override;

  void SetPosition(double x, double y, double z) override;
  twVec3d* GetPosition(twVec3d* out) override;
  bool BeginDrag(float x, float y) override;
  bool Drag(float x, float y) override;
  // Turns the sphere's frame to the next preset normal.
  bool StepOrientation(bool forward) override;

private:
  twAnalyticSphere* BoundSphere();
};
