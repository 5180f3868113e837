#pragma once
// The render record of the axis widget's shader.

#include "twShaderData.h"

class twShaderDataAxisWidget : public twShaderData {
public:
  twShaderDataAxisWidget() : twShaderData(0xa0009) {}
};
