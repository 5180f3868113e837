#pragma once
// The point clouds while the view moves.

#include "twShaderData.h"

class twShaderDataPointCloudMotion : public twShaderData {
public:
  twShaderDataPointCloudMotion() : twShaderData(0x20003) {}
};
