#pragma once
// The box widget (widget 11, shader 0xA0008), while bool flag 0x19003 is
// on: the edited box (the analytic-surface manager's box whose id long
// flag 0x27008 holds) as a wire in the colour of vec4 flag 0x73000 with a
// red mark on each face, and, while a face is dragged, that face (or the
// grabbed corner or edge of it) in red.

#include "twPlaneLikeWidgetShader.h"

class twBoxWidgetShader : public twPlaneLikeWidgetShader {
public:
  void DrawHandles() override;
  // A box is not turned: only the guide's colour and line width are set.
  void DrawRotationGuide() override;
  void DrawBody() override;

protected:
  int GateFlag() const override { return 0x19003; }
  int WidgetId() const override { return 11; }
  bool IsOwnRecord(const twShaderData* data) const override;
  bool IsOwnWidgetData(const twWidgetData* data) const override;
};
