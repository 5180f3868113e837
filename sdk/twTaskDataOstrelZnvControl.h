#pragma once
// The record of the scanner control task (0x8036) of the ZNV scanner
// plug-in.  Its default record is the scanner's working settings: the scan
// page edits it through the task command library, the scanner tool reads
// it, and new records are copies of it.  Lengths are in inches while
// `unitInch` is set, else in millimetres; angles in degrees; "steps" are the
// scanner's own units.
//
// Operation codes in the header: 0 start a scan (rotary, or the planar frame
// `frameIndex`), 1 stop it, 2 stop the current planar frame, 3 preview,
// 4 only the common steps, 5 estimate the scan time, 6-11 a length or pitch
// to steps and clamped, 12 the width step multiple, 13-18 clamp a steps
// field and convert it back, 19-21 rotary angles to steps, 22 clamp the
// rotary pitch step, 23 select the COM port.

#include "twMat4.h"
#include "twTaskData.h"

class twTaskDataOstrelZnvControl : public twTaskData {
public:
  // Texts in UTF-16 units, terminator included.
  static constexpr int kTextUnits = 1024;

  twTaskDataOstrelZnvControl() { targetKind = -1; }

  // 0 rotary (turntable) scan, 1 planar scan; other values select no mode.
  int32_t scanKind = 0;
  // Planar frames: compute grid normals when a frame is meshed.
  bool gridNormals = false;
  int32_t gridNormalPasses = 1;
  int32_t spareInt = 3;
  float gridNormalWeights[3] = {2.0f, 1.0f, 0.0f};
  // Folder and base name of the VRD dump file.
  char16_t filePath[kTextUnits] = {};
  char16_t fileBaseFileName[kTextUnits] = {};
  bool deleteBadFace = false;
  // Planar meshing limit, degrees.
  float faceAngle = 75.0f;
  // Triangle aspect limit of meshing.
  float aspectRatio = 3.0f;
  bool deleteFloater = false;
  float rotateStartDeg = 0.0f;
  float rotateEndDeg = 360.0f;
  float rotatePitch = 1.0f;
  int32_t rotateStartSteps = 0;
  int32_t rotateEndSteps = 1800;
  int32_t rotatePitchSteps = 1;
  float heightMin = 0.0f;
  float heightMax = 0.0f;
  float heightPitch = 0.0f;
  int32_t heightMinSteps = 0;
  int32_t heightMaxSteps = 2032;
  int32_t heightPitchSteps = 1;
  float widthMin = 0.0f;
  float widthMax = 0.0f;
  float widthPitch = 0.0f;
  int32_t widthMinSteps = -4600;
  int32_t widthMaxSteps = 4600;
  int32_t widthPitchSteps = 8;
  // Width steps per height step of the scan mode.
  int32_t widthPitchUnit = 8;
  // Seconds; the answer of the time estimate.
  int32_t estimatedSeconds = 0;
  // Non-zero: the time estimate posts no message.
  int32_t quietEstimate = 0;
  bool unitInch = true;
  // Requested COM port; -1 searches every port.
  int32_t port = 1;
  // Written by the port search.
  int32_t scannersFound = 0;
  // Scans and planar frames end themselves after empty lines.
  bool rotaryAutoStop = false;
  bool planarAutoStop = false;
  // Planar frames of one scan.
  int32_t numOfPlane = 5;
  // The planar frame that the next start scans.
  int32_t frameIndex = 0;
  bool spareFlag = true;
  // Planar: take each frame's width range from the preview.
  bool smartWidthSetting = true;
  uint8_t spareTable[20][60] = {};
  int32_t spareMode = 0;
  // Delete each planar mesh once it is in the dump file.
  bool deleteDumppedModel = false;
  // Write the scan to a VRD dump file.
  bool autoSaveInOriginalFileFormat = true;
  // Full path of the dump file, written when a scan starts.
  char16_t dumpFileName[kTextUnits] = {};
  twMat4f transform;
};
