#pragma once
// The volume view's selection update: the changed points unlit, in the
// volume view's colours.

#include "theRenderPointCloudVolumeBaseFunc.h"

class theRenderPointVolumeSelectionUpdateFunc : public theRenderPointCloudVolumeBaseFunc {
public:
  using theRenderPointCloudVolumeBaseFunc::theRenderPointCloudVolumeBaseFunc;
  void Apply(int objectIndex, int progressFrom, int progressTo) override;
};
