#pragma once
// The status bar (shader 3): a strip along the bottom of the view with the
// progress of the running task, or the status lines of the kernel, and an
// error line on red.  It is drawn onto the shown picture (twFrontBuffer),
// so that it moves while a task runs without a redraw of the scene, which
// the task may be changing.  With four views the bar is split: view 2 shows
// the progress, view 3 the other lines.

#include "twShaderAdaptor.h"

class twScreenMsgShader : public twShaderAdaptor {
public:
  void Draw(twShaderData* data, int flags) override;
};
