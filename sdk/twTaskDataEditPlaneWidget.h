#pragma once
// The record of the plane-widget edit request (task 0xF002), which the
// plane-widget editor tool carries out: operations 0-2 size the plane
// (width and height below), 3 resets it, 4 flips it, 5 turns its axes.

#include "twTaskData.h"
#include "twVec3.h"

#include <cstdint>

class twTaskDataEditPlaneWidget : public twTaskData {
public:
  static constexpr int kTaskId = 0xF002;

  twTaskDataEditPlaneWidget()
  {
    taskId = -1;
    targetKind = -1;
    runMode = 2;
  }

  int32_t reserved = 0;
  twVec3f point{0.0f, 0.0f, 0.0f};
  twVec3f reservedPoint{0.0f, 0.0f, 0.0f};
  float width = 0.0f;
  float height = 0.0f;
  int32_t reservedWord = 0;
};
