#pragma once
// The point clouds as they are shown.

#include "twShaderData.h"

class twShaderDataPointCloud : public twShaderData {
public:
  twShaderDataPointCloud() : twShaderData(0x20000) {}

  // The record's mode: non-zero draws only the points whose selection
  // changed, onto the picture the view shows, instead of a frame.
  int32_t updateSelectionOnly = 0;
};
