#pragma once
// The record of the point-cloud scale task (0x100A), which scales the point
// sets on the point manager's selection list.  The VRD import asks for
// operation 1 with both mode words 1 and the same factor on the three axes
// to bring a scan from inches to the scene's unit.

#include "twTaskData.h"

class twTaskDataPointCloudScale : public twTaskData {
public:
  static constexpr int kTaskId = 0x100A;

  twTaskDataPointCloudScale() { targetKind = 0x11000000; }

  int32_t modeWords[2] = {0, 0};
  float factors[3] = {1.0f, 1.0f, 1.0f};
};
