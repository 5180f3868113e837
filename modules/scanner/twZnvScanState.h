#pragma once
// The module-wide state of a running preview or scan, shared by the control
// task (which starts and stops scans on the requester's thread) and the
// driver's callbacks (on the driver's thread).  The callbacks write only
// while `scanning` is set and the task touches the rest only after it has
// seen `scanning` clear, so `scanning` is the one field that both sides
// read while the other may write it; the one exception, the frame index a
// Stop moves to the end while a frame finishes, is atomic too.

#include "twBox.h"
#include "twZnvDriverApi.h"

#include <atomic>
#include <cstdint>
#include <string>

class twApp;

struct twZnvScanState {
  twApp* app = nullptr;
  twZnv::ModeInfo modeInfo{};

  std::atomic<bool> scanning{false};
  bool previewScan = false;
  int32_t planarScan = 1;
  bool scanInInch = true;
  // Written by a Stop on the requester's thread while a finishing frame
  // reads it on the driver's.
  std::atomic<int32_t> scanFrame{0};
  int32_t frameCount = 0;
  bool autoStop = false;
  bool fullTurn = true;
  int32_t frameAngleSteps = 0;
  float frameAngle = 0.0f;
  int32_t linesPerFrame = 0;
  int32_t lineIndex = 0;
  int32_t emptyLines = 0;
  float maxRadius = 0.0f;
  int32_t previewStep = 0;
  int32_t previewStart = 0;
  twBox3f previewBox;
  // The unit previewBox is in: that of the preview that measured it, which
  // the unit list may have left behind before the scan asks for it.
  bool previewBoxInInch = true;
  // Surface-manager indices; -1 none.  Indices, not pointers: the user may
  // delete a scan mesh while the module still remembers it.
  int previewMesh = -1;
  int currentMesh = -1;
  std::wstring baseName;
  bool topReached = false;
  // The height axis of the running preview or frame, in steps: a line's
  // grid row comes from its height, whatever order the lines arrive in.
  int32_t gridStart = 0;
  int32_t gridPitch = 1;
  int32_t gridLines = 0;
  // The first axis's pitch in steps (turntable steps in a rotary scan).
  int32_t gridColumnPitch = 1;
  int32_t gridVertexNumber = 0;
  // The running preview has had a line with points: empty lines before it
  // lie below the object and end nothing.
  bool previewSawObject = false;
  // The running preview has posted its top and widths.
  bool previewReported = false;
  // A planar scan has ended a frame before its last and waits for the
  // scanner tool to start the next: no frame runs, yet the scan is not over.
  bool betweenFrames = false;

  // Mesh options taken at the scan start.
  bool deleteFloater = false;
  bool deleteBadFace = false;
  float faceAngle = 75.0f;
  float aspectRatio = 3.0f;
  bool gridNormals = false;
  int32_t gridNormalPasses = 1;
  float gridNormalWeights[3] = {2.0f, 1.0f, 0.0f};
};
