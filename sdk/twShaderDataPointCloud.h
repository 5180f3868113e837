#pragma once
// The point clouds as they are shown.

#include "twShaderData.h"

class twShaderDataPointCloud : public twShaderData {
public:
  twShaderDataPointCloud() : twShaderData(0x20000) {}

  int32_t mode = 0;
};
