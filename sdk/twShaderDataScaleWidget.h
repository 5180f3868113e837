#pragma once
// The render record of the scale widget's shader.

#include "twShaderData.h"

class twShaderDataScaleWidget : public twShaderData {
public:
  twShaderDataScaleWidget() : twShaderData(0xa0002) {}
};
