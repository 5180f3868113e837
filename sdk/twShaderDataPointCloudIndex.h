#pragma once
// Pick numbers of the points drawn as colours.

#include "twShaderData.h"

class twShaderDataPointCloudIndex : public twShaderData {
public:
  twShaderDataPointCloudIndex() : twShaderData(0x20001) {}
};
