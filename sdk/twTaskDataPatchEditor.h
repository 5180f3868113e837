#pragma once
// The record of the patch editor task (0x6003), which no module of this
// system registers.  The header's operation code is 0 or 1 as the
// requester gives it; the patch command says what is done: 4098 reset the
// NURBS, 4109 set the iso resolution or the UV iso value, 4114 set the
// control-vertex count and degree, 4119 rebuild the NURBS, 4120 bind the
// patch to a texture, 4121 offset the grid.
//
// The u, v and r values are parameters on the patch and the grid offset a
// length, so they are floats; the counts are integers.  A module that
// registers the task takes this layout as it is.

#include "twTaskData.h"

#include <cstdint>

class twTaskDataPatchEditor : public twTaskData {
public:
  static constexpr int kTaskId = 0x6003;

  twTaskDataPatchEditor() { targetKind = 0x14000000; }

  int32_t patchCommand = 0;
  // How a grid becomes a NURBS: 1 bilinear, 6 interpolate, 7 least
  // squares, 10 the grid points as control vertices.
  int32_t fitMode = 7;
  float uValue = 0.0f;
  float vValue = 0.0f;
  float rValue = 0.0f;
  int32_t uCount = 4;
  int32_t vCount = 4;
  float gridOffset = 0.0f;
  // 1 when the patch tools' stitcher asks for the editor in its stitching
  // mode; the grid selection passes the default record's operation code
  // here before a texture map is made.
  int32_t stitch = 0;
};
