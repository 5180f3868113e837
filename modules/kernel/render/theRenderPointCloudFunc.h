#pragma once
// The default point-cloud drawing: every point cloud (kind word exactly
// 0x11000000) in the colour mode of the view flags, with its selected
// points drawn again on top and its clip box or selection corners.

#include "theRenderPointCloudBaseFunc.h"

class theRenderPointCloudFunc : public theRenderPointCloudBaseFunc {
public:
  using theRenderPointCloudBaseFunc::theRenderPointCloudBaseFunc;
  void Apply(int objectIndex, int progressFrom, int progressTo) override;
};
