#pragma once
// The volume view's point-set drawing: every set it is handed, whatever
// its kind word.

#include "theRenderPointCloudVolumeBaseFunc.h"

class theRenderPointCloudVolumeFunc : public theRenderPointCloudVolumeBaseFunc {
public:
  using theRenderPointCloudVolumeBaseFunc::theRenderPointCloudVolumeBaseFunc;
  void Apply(int objectIndex, int progressFrom, int progressTo) override;
};
