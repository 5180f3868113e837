#pragma once
// An analytic disk: centre, axis and radius (umax) of its frame.  It is
// drawn, but has no tessellation.

#include "twAnalyticDisk.h"
#include "twAnalyticObjectAdaptor.h"

class twAnalyticDiskImpl : public twAnalyticObjectAdaptor, public virtual twAnalyticDisk {
public:
  twAnalyticDiskImpl(twApp* app, uint32_t owner_type_code, uint32_t kind)
      : twAnalyticObjectAdaptor(app, owner_type_code, kind)
  {
  }

  twPlane3d& GetPlane3d(twPlane3d& out) override { return CopyFrameTo(out); }
  twPlane3f& GetPlane3f(twPlane3f& out) override { return CopyFrameTo(out); }
  void SetPlane3d(const twPlane3d& plane) override { CopyFrameFrom(plane); }
  void SetPlane3f(const twPlane3f& plane) override { CopyFrameFrom(plane); }
};
