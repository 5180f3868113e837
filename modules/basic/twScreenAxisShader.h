#pragma once
// The screen axis (shader 2): the small axis triad in the lower left corner
// of a view, the view's name under its middle (white on the highlighted
// view, grey on the others), and an optional white line through the scene
// (vec3f flags 0x64003 and 0x64004).  Inside a CAD host (application type
// 100) the name gives way to the host's two status lines.

#include "twShaderAdaptor.h"

class twScreenAxisShader : public twShaderAdaptor {
public:
  void Draw(twShaderData* data, int flags) override;

  // The name shown for a view: its role in display modes 1 and 8, else its
  // camera's view type; null for none.
  static const char* ViewLabel(twApp* app, int viewId, int viewType);
};
