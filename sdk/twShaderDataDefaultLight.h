#pragma once
// The default lights of a frame.

#include "twShaderData.h"

class twShaderDataDefaultLight : public twShaderData {
public:
  twShaderDataDefaultLight() : twShaderData(10) {}
};
