#pragma once
// The record of the Halvik multi-device control (task 0x8000), which no
// module of this system registers: one request drives up to eight
// digitizers, each described by an embedded device record.  A device's
// `deviceType` names the family whose device id serves it (1: 0x801D + i,
// 2: 0x8002 + i, 4: 0x800B + i; any other type is not driven).

#include "twTaskDataHalvikControl.h"

#include <cstdint>

// Operations of the multi-device control (the header's operation code).
namespace twHalvikMultiOp {
enum Code : int32_t {
  kScan = 0,
  kScanOne = 1,
  kFocus = 2,
  kStep = 3,
  kEnd = 4,
};
}  // namespace twHalvikMultiOp

class twTaskDataHalvikMultiControl : public twTaskData {
public:
  static constexpr int kTaskId = 0x8000;
  static constexpr int kDevices = 8;

  twTaskDataHalvikMultiControl() = default;

  // Every enabled device, or only `currentDevice`.
  bool allDevices = false;
  bool autoFocus = false;
  int32_t currentDevice = 0;
  // Shown to the host (long flag 0x28000) as each scan starts.
  int32_t scanCounter = 0;
  // Device 0 first.
  twTaskDataHalvikControl devices[kDevices];
};
