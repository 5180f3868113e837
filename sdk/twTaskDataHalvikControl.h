#pragma once
// The record of a Halvik digitizer control task (ids 0x8001 to 0x8024: four
// families of a family id and eight device ids), which no module of this
// system registers.  One class serves every id: the task command library
// takes the id from its caller, and the multi-device control (0x8000)
// embeds eight of these, one per device.  The fields the Halvik tools read
// and write come first, in their order; the settings that only the task
// command library sets follow.
//
// Operation codes in the header: 0 update the video image, 1 update the
// range image, 2 single turntable step, 3 automatic turntable scan, 4 scan
// and triangulate, 5, 9 and 10 multi-device steps, 8 focus, 12 end of
// monitoring, 13 calibrate the turntable, 14 set the turntable axis,
// 15 rotate the turntable.
//
// Task ids: 0x8000 the multi-device control (twTaskDataHalvikMultiControl);
// then four families, each a family id followed by eight device ids that
// the multi-device control uses for its devices 0 to 7.
//
// Angles are in degrees.  The texts are UTF-16, each array holding its
// terminating zero.

#include "twTaskData.h"

#include <cstdint>

namespace twHalvikOp {
enum Code : int32_t {
  kUpdateVideo = 0,
  kUpdateRange = 1,
  kSingleTurnTableStep = 2,
  kAutoTurnTableScan = 3,
  kScanTriangulate = 4,
  // Steps the multi-device control gives its devices.
  kMultiDeviceScan = 5,
  kFocus = 8,
  kMultiDeviceStep = 9,
  kMultiDeviceEnd = 10,
  kEndMonitoring = 12,
  kCalibrateTurnTable = 13,
  kSetTurnTableAxis = 14,
  kRotateTurnTable = 15,
};
}  // namespace twHalvikOp

namespace twHalvikTask {
inline constexpr int kMultiControl = 0x8000;
inline constexpr int kFirst = 0x8000;
inline constexpr int kLast = 0x8024;
// Family ids, each followed by its eight device ids.
inline constexpr int kFamilyType2 = 0x8001;
inline constexpr int kFamilyType4 = 0x800A;
inline constexpr int kFamilyNoType = 0x8013;
inline constexpr int kFamilyType1 = 0x801C;
inline constexpr int kDevicesPerFamily = 8;

inline constexpr bool IsFamily(int taskId)
{
  return taskId == kFamilyType2 || taskId == kFamilyType4 || taskId == kFamilyNoType || taskId == kFamilyType1;
}
// The ids of the families and their devices (not the multi-device control).
inline constexpr bool IsDigitizerTask(int taskId) { return taskId > kMultiControl && taskId <= kLast; }
}  // namespace twHalvikTask

class twTaskDataHalvikControl : public twTaskData {
public:
  static constexpr int kTextUnits = 256;

  twTaskDataHalvikControl() = default;

  // 1, 2 or 4: the family that serves the device.
  int32_t deviceType = 0;
  // 0 no colour, 1 vertex colours, 2 texture map.
  int32_t colorMode = 0;
  bool deviceEnabled = false;
  // true a new scan, false a rescan of the last one.
  bool scanNew = true;
  bool autoFocus = false;
  bool autoDumpTextureMap = false;
  bool dynamicRangeExpansion = false;
  bool continuousMonitor = false;
  // Written by the task: the mesh a scan produced.
  int32_t scanMesh = -1;
  int32_t smoothLoop = 0;
  int32_t smoothNormalLoop = 0;
  int32_t smoothMeshLoop = 0;
  float smoothMeshWeight = 0.0f;
  bool deleteBadFace = false;
  bool deleteFloater = false;
  bool turnTableEnabled = false;
  // Set: no automatic turntable sequence, each scan is started by hand.
  bool turnTableManual = false;
  bool multiFocus = false;
  int32_t focusStart = 0;

  // 0 scanned, 1 monitor, 2 intensity, 3 logarithmic intensity.
  int32_t colorSource = 0;
  int32_t zoomValue = 0;
  int32_t refDistance = 0;
  int32_t laserStrength = 0;
  int32_t ccdGain = 0;
  int32_t threshold = 0;
  int32_t numPasses = 0;
  int32_t colorLevel = 0;
  int32_t h9Mode = 0;
  bool fineMode = false;
  bool colorLog = false;
  bool colorDark = false;
  bool autoConvertToGrayScale = false;
  bool maximizeGreyRange = false;
  bool equalizeGreyRange = false;
  bool smoothScan = false;
  bool autoDeletePreviousMesh = false;
  bool autoSaveInOriginalFileFormat = false;
  bool turnTableCounterClockwise = false;
  float smoothCenterWeight = 0.0f;
  float smoothSideWeight = 0.0f;
  float deleteFaceAngle = 0.0f;
  float deleteAspectRatio = 0.0f;
  float turnTableRange = 0.0f;
  float turnTableStep = 0.0f;
  float turnTablePosition = 0.0f;
  int32_t focusEnd = 0;
  int32_t focusStep = 0;
  char16_t baseDirectory[kTextUnits] = {};
  char16_t baseFileName[kTextUnits] = {};
};
