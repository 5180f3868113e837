#pragma once
// The render record of the cylinder widget's shader.

#include "twShaderData.h"

class twShaderDataCylinderWidget : public twShaderData {
public:
  twShaderDataCylinderWidget() : twShaderData(0xa0006) {}
};
