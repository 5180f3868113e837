#pragma once
// The sphere widget (widget 12, shader 0xA0007): the edited sphere (the
// analytic sphere whose id long flag 0x27006 holds) as a yellow wire with
// its u meridian in red, the axes and outline of its frame with the two
// thickness cubes, and, while the widget is dragged, the grabbed corner or
// edge and the rotation guide.

#include "twPlaneLikeWidgetShader.h"
#include "twSphere3d.h"

class twSphereWidgetShader : public twPlaneLikeWidgetShader {
public:
  void DrawHandles() override;
  void DrawRotationGuide() override;
  void DrawBody() override;

protected:
  int WidgetId() const override { return 12; }
  bool IsOwnRecord(const twShaderData* data) const override;
  bool IsOwnWidgetData(const twWidgetData* data) const override;

private:
  // The edited sphere and the plane part of its frame, which carries the
  // handles; false when the flag names no sphere.
  bool ReadSphere(twSphere3d& shape, twPlane3d& plane) const;
};
