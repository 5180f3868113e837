#pragma once
// The render record of the rotation widget's shader.

#include "twShaderData.h"

class twShaderDataRotationWidget : public twShaderData {
public:
  twShaderDataRotationWidget() : twShaderData(0xa0001) {}
};
