#pragma once
// Composite surfaces (no module of this system draws them).

#include "twShaderData.h"

class twShaderDataCompSurfaceDefault : public twShaderData {
public:
  twShaderDataCompSurfaceDefault() : twShaderData(0x50000) {}

  bool flagA = true;
  bool flagB = true;
  bool flagC = true;
  bool flagD = false;
};
