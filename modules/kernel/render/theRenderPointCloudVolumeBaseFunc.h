#pragma once
// The volume view's twin of the point-cloud base (its differences are
// listed at theRenderPointCloudBaseFunc::IsVolumeView).

#include "theRenderPointCloudBaseFunc.h"

class theRenderPointCloudVolumeBaseFunc : public theRenderPointCloudBaseFunc {
public:
  using theRenderPointCloudBaseFunc::theRenderPointCloudBaseFunc;

protected:
  bool IsVolumeView() const override { return true; }
};
