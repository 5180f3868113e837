#pragma once
// A camera's viewing parameters as one value: what the display manager keeps
// per view under a saved-state id, and what the view-set generators return
// one record per view.  Kept in memory only.

#include "twVec3.h"

#include <cstdint>

struct twCameraState {
  // 0 perspective, 1 orthographic, 2 top, 3 bottom, 4 front, 5 back,
  // 6 left, 7 right.
  int32_t viewType = 0;
  float fieldOfView = 0.0f;  // degrees
  float nearClip = 0.0f;
  float farClip = 0.0f;
  twVec3d eye{0, 0, 0};
  twVec3d center{0, 0, 0};
  twVec3d up{0, 0, 0};
};
