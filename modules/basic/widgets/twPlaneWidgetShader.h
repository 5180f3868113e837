#pragma once
// The plane widget (widget 5, shader 0xA0005), while bool flag 0x10147 is
// on: the plane the widget edits (the analytic plane whose id long flag
// 0x27000 holds) with its axes, its outline emphasised while the widget is
// highlighted, optionally the selected or built-in image on it and the
// inscribed ellipse, and the grabbed handle while it is dragged.  The
// multi-plane widget shader draws each of its members through it.

#include "twPlaneLikeWidgetShader.h"

class twPlaneWidgetShader : public twPlaneLikeWidgetShader {
public:
  void DrawHandles() override;
  void DrawRotationGuide() override;
  void DrawBody() override;

protected:
  int GateFlag() const override { return 0x10147; }
  int WidgetId() const override { return 5; }
  bool IsOwnRecord(const twShaderData* data) const override;
  bool IsOwnWidgetData(const twWidgetData* data) const override;

private:
  // The edited plane; false when the flag names no plane.
  bool ReadPlane(twPlane3d& plane) const;
  void DrawImage(const twPlane3d& plane) const;
};
