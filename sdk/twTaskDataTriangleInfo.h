#pragma once
// The record of the triangle-pick tasks (0x2000, 0x2001): a window position
// in, the picked mesh face and the surface point under it out, and on
// request the texture coordinates, the colour there and the nearest vertex.
// Tools of other modules (the navigation tools' pivot pick, the brushes)
// fill it.  Both tasks share one default record.
//
// A run clears hit, face hit and the four validity bytes first; the values
// behind a validity byte that stays clear are whatever an earlier run left.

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
  uint8_t unused = 0;  // not read by the tasks
  // The vertex attribute whose positions task 0x2000 reads.
  int32_t positionAttribute = 27;
  // A face was picked (and, for 0x2000 in 3-D, a surface point was found or
  // the nearest vertex was asked for).
  bool hit = false;
  bool faceHit = false;  // the surface-point fields below are valid
  uint16_t meshIndex = 0;
  int32_t face = 0;
  // Barycentric weights of the face's vertices 0, 1 and 2.
  double u = 0.0, v = 0.0, w = 0.0;
  twVec3d point{0, 0, 0};
  twVec3d normal{0, 0, 0};
  // Texture coordinates of UV layer 0 (vertex attribute 352) at the point.
  bool wantUV = false;
  bool uvValid = false;
  double uvU = 0.0, uvV = 0.0;
  // Vertex colours (attribute 33) at the point, and from its backup copy.
  bool wantColor = false;
  bool colorValid = false;
  bool backupColorValid = false;
  uint8_t colorRed = 0, colorGreen = 0, colorBlue = 0;
  uint8_t backupRed = 0, backupGreen = 0, backupBlue = 0;
  // Also find the vertex nearest to the position on the screen (in the UV
  // layouts the nearest UV point, and face becomes the face around it
  // whose corner is that point).
  bool wantVertex = false;
  bool vertexFound = false;
  int32_t vertex = 0;
};
