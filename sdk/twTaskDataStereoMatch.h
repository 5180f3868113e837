#pragma once
// The record of the stereo matching task (0x9008), which no module of this
// system registers: meshes from pairs of camera images, downloaded from a
// Brenna camera, undistorted and rectified with a calibration, matched by
// the Cox matcher in a coarse, a fine and a sub-pixel stage and cleaned.
// The header's operation code holds the matching algorithm (0 Cox); the
// step says what a run does.
//
// Angles are in degrees.  The texts are UTF-16, each array holding its
// terminating zero.

#include "twTaskData.h"

#include <cstdint>

namespace twStereoStep {
enum Code : int32_t {
  kDownloadBrenna = 0,
  kClearBrenna = 1,
  kFirstTest = 2,
  kSecondTest = 3,
  kFirstImageSet = 4,
  kNextImageSet = 5,
  kPreviousImageSet = 6,
  kLastImageSet = 7,
  kTestMatch = 8,
  kUndistort = 9,
  kRectify = 10,
  kMatch = 11,
};
}  // namespace twStereoStep

class twTaskDataStereoMatch : public twTaskData {
public:
  static constexpr int kTaskId = 0x9008;
  static constexpr int kAlgorithmCox = 0;
  static constexpr int kPathUnits = 1024;
  static constexpr int kCameraUnits = 8;
  // Smoothing levels of the mesh clean-up, 0 to 2.
  static constexpr int kSmoothLevels = 3;

  twTaskDataStereoMatch() = default;

  int32_t step = 0;
  int32_t imageSet = 0;
  float previewScale = 1.0f;
  float previewRotation = 0.0f;
  char16_t calibration[kPathUnits] = {};
  char16_t workingFolder[kPathUnits] = {};
  char16_t leftCamera[kCameraUnits] = {};
  char16_t rightCamera[kCameraUnits] = {};
  bool dumpRectifiedImage = false;

  // Cox matcher: rates and windows in pixels, colour thresholds 0 to 255.
  int32_t coarseDSRate = 0;
  int32_t coarseWinX = 0;
  int32_t coarseWinY = 0;
  bool dumpCoarseImage = false;
  bool fineMatch = false;
  int32_t fineDSRate = 0;
  int32_t fineWinX = 0;
  int32_t fineWinY = 0;
  int32_t fineRedThreshold = 0;
  int32_t fineGreenThreshold = 0;
  int32_t fineBlueThreshold = 0;
  bool dumpFineImage = false;
  bool subMatch = false;
  float subMatchThreshold = 0.0f;
  int32_t subMatchRange = 0;
  int32_t subWinX = 0;
  int32_t subWinY = 0;
  bool dumpSubMatchImage = false;
  bool checkHue = false;
  float minHue = 0.0f;
  float maxHue = 0.0f;

  float zNear = 0.0f;
  float zFar = 0.0f;

  // Mesh clean-up.
  bool deleteBadFace = false;
  float badFaceViewingAngle = 0.0f;
  float badFaceAspectRatio = 0.0f;
  float badFaceSharpestAngle = 0.0f;
  bool removeFloater = false;
  bool fillSmallHole = false;
  // Edges around a hole.
  int32_t smallHoleSize = 0;
  bool fillHoleEdge = false;
  float holeEdgeAngle = 0.0f;
  bool smoothHole = false;
  int32_t smoothHoleLoop = 0;
  float smoothHoleInfluence = 0.0f;
  bool smoothMesh = false;
  int32_t smoothLoop[kSmoothLevels] = {};
  float smoothForce[kSmoothLevels] = {};
  float meshRotation = 0.0f;
};
