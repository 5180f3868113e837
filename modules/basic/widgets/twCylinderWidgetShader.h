#pragma once
// The cylinder widget (widget 13, shader 0xA0006): the edited cylinder (the
// analytic cylinder whose id long flag 0x27004 holds) as a yellow wire with
// its axis and a red line along its surface at the end of its u radius, the
// axes and outline of its frame with the two thickness cubes, and, while
// the widget is dragged, the grabbed handle and the rotation guide.

#include "twPlaneLikeWidgetShader.h"
#include "twCylinder3d.h"

class twCylinderWidgetShader : public twPlaneLikeWidgetShader {
public:
  void DrawHandles() override;
  void DrawRotationGuide() override;
  void DrawBody() override;

protected:
  int WidgetId() const override { return 13; }
  bool IsOwnRecord(const twShaderData* data) const override;
  bool IsOwnWidgetData(const twWidgetData* data) const override;

private:
  // The edited cylinder and the plane part of its frame, which carries the
  // handles; false when the flag names no cylinder.
  bool ReadCylinder(twCylinder3d& shape, twPlane3d& plane) const;
};
