#pragma once
// The curves as they are shown (no module of this system draws them).

#include "twShaderData.h"

class twShaderDataCurveDefault : public twShaderData {
public:
  twShaderDataCurveDefault() : twShaderData(0x40001) {}

  int32_t curveStyle = 0;
  bool flagA = false;
  bool flagB = true;
  int32_t param = 0;
};
