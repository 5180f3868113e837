#pragma once
// The record of the triangle-pick tasks (0x2000, 0x2001): a window position
// in, the picked mesh face and the surface point under it out, and on
// request the texture coordinates, the colour there and the nearest vertex.
// Tools of other modules (the navigation tools' pivot pick, the brushes)
// fill it.

#include "twTaskData.h"
#include "twVec3.h"

class twTaskDataTriangleInfo : public twTaskData {
public:
  static constexpr int kTaskId = 0x2000;

  twTaskDataTriangleInfo()
  {
    taskId = -1;
    runMode = 2;
    targetKind = 0x12000000;
  }

  // Pixel column and row of the current view.
  float x = 0.0f, y = 0.0f;
  uint8_t unused = 0;
  // The vertex attribute whose positions task 0x2000 reads.
  int32_t positionAttribute = 27;
  bool hit = false;
  bool faceHit = false;  // the surface-point fields below are valid
  uint16_t meshIndex = 0;
  int32_t face = 0;
  // Barycentric weights of the face's vertices 0, 1 and 2.
  double u = 0.0, v = 0.0, w = 0.0;
  twVec3d point{0, 0, 0};
  twVec3d normal{0, 0, 0};
  bool wantUV = false;
  bool uvValid = false;
  double uvU = 0.0, uvV = 0.0;
  bool wantColor = false;
  bool colorValid = false;
  bool backupColorValid = false;
  uint8_t colorRed = 0, colorGreen = 0, colorBlue = 0;
  uint8_t backupRed = 0, backupGreen = 0, backupBlue = 0;
  // Snap the hit to the nearest vertex of the face, and what was found.
  bool wantVertex = false;
  bool vertexFound = false;
  int32_t vertex = 0;
};
