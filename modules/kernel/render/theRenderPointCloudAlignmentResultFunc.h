#pragma once
// Every cloud that takes part in an alignment (tag 0 or above, or with
// alignment ids) in the result view, each under its own transform.

#include "theRenderPointCloudBaseFunc.h"

class theRenderPointCloudAlignmentResultFunc : public theRenderPointCloudBaseFunc {
public:
  using theRenderPointCloudBaseFunc::theRenderPointCloudBaseFunc;
  void Apply(int objectIndex, int progressFrom, int progressTo) override;
};
