/*
 * Gives a render record shader id 0x10009, keeping the base defaults.
 */
#pragma once
// The analytic surfaces.

#include "twShaderData.h"

class twShaderDataAnalytics : public twShaderData {
public:
  twShaderDataAnalytics() : twShaderData(0x10009) {}
};
