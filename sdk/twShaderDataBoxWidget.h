#pragma once
// The render record of the box widget's shader.

#include "twShaderData.h"

class twShaderDataBoxWidget : public twShaderData {
public:
  twShaderDataBoxWidget() : twShaderData(0xa0008) {}
};
