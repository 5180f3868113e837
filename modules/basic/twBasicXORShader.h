#pragma once
// The XOR rubber bands of the tools (shader 12): rectangles, lines, circles,
// point lists and strips in window pixels, 3-D segments and strips under
// the scene's matrices, and a wire sphere and a disc with an arrow that
// follow a moving centre.  The record's kind chooses the figure and its
// state word whether the figure is shown, moved or taken away.

#include "twXORShaderBase.h"

class twShaderDataBasicXOR;

class twBasicXORShader : public twXORShaderBase {
public:
  void Draw(twShaderData* data, int flags) override;

private:
  void DrawFlat(twShaderDataBasicXOR& r);
  void DrawSpace(twShaderDataBasicXOR& r);
};
