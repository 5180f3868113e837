#pragma once
// The record of the three-axis motion stage's task (0xA001), which no
// module of this system registers.  The stage carries a profile sensor: it
// connects and disconnects the sensor, moves and jogs one axis, stops, and
// scans a raster (steps along x, a sweep along y) within a depth window.
// Per-axis settings are arrays indexed by axis 0 (x), 1 (y), 2 (z).

#include "twTaskData.h"

#include <cstdint>

namespace twMotionStager0Op {
enum Code : int32_t {
  kConnectSensor = 0,
  kDisconnectSensor = 1,
  kStartScan = 2,
  kMove = 3,  // the axis `axis` by its move amount
  kJogForward = 4,  // the axis `axis` by its jog amount
  kJogBackward = 5,
  kStop = 6,
};
}  // namespace twMotionStager0Op

class twTaskDataMotionStager0 : public twTaskData {
public:
  static constexpr int kTaskId = 0xA001;
  static constexpr int kAxisCount = 3;

  twTaskDataMotionStager0() = default;

  // The axis that a move or a jog drives, 0 to 2.
  int32_t axis = 0;
  float velocity[kAxisCount] = {};
  float acceleration[kAxisCount] = {};
  float moveAmount[kAxisCount] = {};
  float jogAmount[kAxisCount] = {};

  // The scan raster.
  int32_t scanXSteps = 0;
  float scanXStepSize = 0.0f;
  float scanAcceleration = 0.0f;
  float scanVelocity = 0.0f;
  float scanFeedVelocity = 0.0f;
  float scanYAmount = 0.0f;

  // The depth window of the sensor's profiles.
  float zNear = 0.0f;
  float zFar = 0.0f;

  // Settings handed to the sensor, in its own units.
  int32_t laserPower = 0;
  int32_t measuringField = 0;
  int32_t threshold = 0;
};
