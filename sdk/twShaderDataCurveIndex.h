#pragma once
// Pick numbers of the curves (no module of this system draws them).

#include "twShaderData.h"

class twShaderDataCurveIndex : public twShaderData {
public:
  twShaderDataCurveIndex() : twShaderData(0x40000) {}
};
