#pragma once
// An analytic cylinder: its frame read as a twCylinder3d, plus an angle
// range that is only kept.  Tessellated into a new mesh on every
// CreateMesh, from the frame as it is then.

#include "twAnalyticCylinder.h"
#include "twAnalyticObjectAdaptor.h"

class twAnalyticCylinderImpl : public twAnalyticObjectAdaptor, public virtual twAnalyticCylinder {
public:
  twAnalyticCylinderImpl(twApp* app, uint32_t owner_type_code, uint32_t kind)
      : twAnalyticObjectAdaptor(app, owner_type_code, kind)
  {
  }

  int CreateMesh() override;
  twCylinder3d& GetCylinder3d(twCylinder3d& out) override;
  twCylinder3f& GetCylinder3f(twCylinder3f& out) override;
  void SetCylinder3d(const twCylinder3d& cylinder) override;
  void SetCylinder3f(const twCylinder3f& cylinder) override;
  void SetAngleRange(float start, float end) override;
  void GetAngleRange(float* start, float* end) override;

private:
  float angle_start_ = 0.0f;
  float angle_end_ = 360.0f;
};
