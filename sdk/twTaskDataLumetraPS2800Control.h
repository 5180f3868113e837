#pragma once
// The record of the Lumetra PS2800 profile sensor's control task (0x8049),
// which no module of this system registers: the camera, laser and FireWire
// settings of the sensor, and the operation code that starts sampling.
// The continuous and polled samplings are requested with run mode 1, so
// they go on on the worker thread from a copy; the one shot runs in the
// requester's thread.  The settings are copied unchanged from the
// requester's 32-bit arguments, in the sensor's own units.

#include "twTaskData.h"

#include <cstdint>

namespace twLumetraPS2800Op {
enum Code : int32_t {
  kContinuousTimedSample = 2,
  kContinuousStartSample = 3,
  kPollStartSample = 4,
  kPollTimedSample = 7,
  kOneShotSample = 8,
};
}  // namespace twLumetraPS2800Op

class twTaskDataLumetraPS2800Control : public twTaskData {
public:
  static constexpr int kTaskId = 0x8049;

  twTaskDataLumetraPS2800Control() = default;

  int32_t activeResolution = 0;
  int32_t firewireBufferCount = 0;
  int32_t firewirePacketSize = 0;
  int32_t cameraShutterTime = 0;
  int32_t cameraDeadTime = 0;
  int32_t laserPower = 0;
  // The external-trigger field, kept the other way round: 1 while the
  // sensor triggers itself, 0 while it waits for the external trigger.
  int32_t internalTrigger = 1;
  int32_t scanTime = 0;
};
