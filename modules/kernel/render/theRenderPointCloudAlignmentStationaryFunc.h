#pragma once
// The stationary cloud (alignment tag 0) in its own alignment view,
// tinted purple unless colour mode 1 keeps the clouds' colours.

#include "theRenderPointCloudBaseFunc.h"

class theRenderPointCloudAlignmentStationaryFunc : public theRenderPointCloudBaseFunc {
public:
  using theRenderPointCloudBaseFunc::theRenderPointCloudBaseFunc;
  void Apply(int objectIndex, int progressFrom, int progressTo) override;
};
