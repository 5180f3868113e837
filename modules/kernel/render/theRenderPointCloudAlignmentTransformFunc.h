#pragma once
// The moving cloud (alignment tag 1) in its own alignment view, tinted
// green unless colour mode 1 keeps the clouds' colours.  It is drawn in
// the view's model-view matrix without its own transform: the view moves
// it while it is aligned.

#include "theRenderPointCloudBaseFunc.h"

class theRenderPointCloudAlignmentTransformFunc : public theRenderPointCloudBaseFunc {
public:
  using theRenderPointCloudBaseFunc::theRenderPointCloudBaseFunc;
  void Apply(int objectIndex, int progressFrom, int progressTo) override;
};
