#pragma once
// The record of the non-linear deformation task (0x2005): every mesh is
// stretched along the first axis of a frame inside a zone that starts at
// the frame's origin, its cross-section scaled by a profile.  The task
// reads no operation code.
//
// The non-linear tool's names for these fields: its four scale factors
// are axialScale, crossScale1, crossScale2 and zoneLength; its two ints
// mode and profile; its frame matrix `frame`; its three floats `pivot`.

#include "twMat4.h"
#include "twTaskData.h"
#include "twVec3.h"

#include <cstdint>

class twTaskDataMeshNonLinearXform : public twTaskData {
public:
  static constexpr int kTaskId = 0x2005;

  twTaskDataMeshNonLinearXform() { targetKind = -1; }

  // Stretch along the axis inside the zone.
  float axialScale = 1.0f;
  // Scales of the second and third frame coordinates.
  float crossScale1 = 1.0f;
  float crossScale2 = 1.0f;
  // Length of the zone along the axis.
  float zoneLength = 1.0f;
  // 0 bulge, 1 taper, 2 uniform cross scale.
  int32_t mode = 1;
  // 0 linear, 1 smooth (quadratic ease in and out), 2 quartic.
  int32_t profile = 1;
  // Row-major rotation whose columns are the frame's axes.
  twMat4f frame;
  // The frame's origin.
  twVec3f pivot{0.0f, 0.0f, 0.0f};
  int32_t reserved = 0;
};
