#pragma once
// An analytic plane: the rectangle of its frame's extents.  Tessellated
// into a new grid mesh on every CreateMesh, from the frame as it is then.

#include "twAnalyticPlane.h"
#include "twAnalyticObjectAdaptor.h"

class twAnalyticPlaneImpl : public twAnalyticObjectAdaptor, public virtual twAnalyticPlane {
public:
  twAnalyticPlaneImpl(twApp* app, uint32_t owner_type_code, uint32_t kind)
      : twAnalyticObjectAdaptor(app, owner_type_code, kind)
  {
  }

  int CreateMesh() override;
  twPlane3d& GetPlane3d(twPlane3d& out) override { return CopyFrameTo(out); }
  twPlane3f& GetPlane3f(twPlane3f& out) override { return CopyFrameTo(out); }
  void SetPlane3d(const twPlane3d& plane) override { CopyFrameFrom(plane); }
  void SetPlane3f(const twPlane3f& plane) override { CopyFrameFrom(plane); }
};
