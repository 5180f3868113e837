#pragma once
// An analytic trapezoid: two sides along u at t = umin and t = umax, half
// lengths vmin and vmax.  It is drawn, but has no tessellation.

#include "twAnalyticTrapezoid.h"
#include "twAnalyticObjectAdaptor.h"

class twAnalyticTrapezoidImpl : public twAnalyticObjectAdaptor, public virtual twAnalyticTrapezoid {
public:
  twAnalyticTrapezoidImpl(twApp* app, uint32_t owner_type_code, uint32_t kind)
      : twAnalyticObjectAdaptor(app, owner_type_code, kind)
  {
  }

  twPlane3d& GetPlane3d(twPlane3d& out) override { return CopyFrameTo(out); }
  twPlane3f& GetPlane3f(twPlane3f& out) override { return CopyFrameTo(out); }
  void SetPlane3d(const twPlane3d& plane) override { CopyFrameFrom(plane); }
  void SetPlane3f(const twPlane3f& plane) override { CopyFrameFrom(plane); }
};
