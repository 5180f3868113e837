#pragma once
// The render record of the sphere widget's shader.

#include "twShaderData.h"

class twShaderDataSphereWidget : public twShaderData {
public:
  twShaderDataSphereWidget() : twShaderData(0xa0007) {}
};
