#pragma once
// The crystal box around the scene.

#include "twShaderData.h"

class twShaderDataCrystalBox : public twShaderData {
public:
  twShaderDataCrystalBox() : twShaderData(0x10004) {}
};
