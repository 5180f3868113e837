#pragma once
// The points whose selection changed, drawn again over the last frame in
// the colours of the current colour mode: the released ones as the frame
// drew them, the new ones highlighted.  The changes stay for whoever
// clears them.

#include "theRenderPointCloudBaseFunc.h"

class theRenderPointSelectionUpdateFunc : public theRenderPointCloudBaseFunc {
public:
  using theRenderPointCloudBaseFunc::theRenderPointCloudBaseFunc;
  void Apply(int objectIndex, int progressFrom, int progressTo) override;
};
