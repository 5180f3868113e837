#pragma once
// The record of the spider intersection task (0x2008), registered by
// twKernel: planeCount planes through the surface normal at centre, turned
// by 180 / planeCount degrees each, and for every plane the section of
// `length` along the surface on both sides of centre.  The header's
// operation code is copied with the record and read by no one.

#include "ConstrainedPointEx.h"
#include "twTaskData.h"
#include "twVec2.h"
#include "twVec3.h"

#include <cstdint>
#include <vector>

class twTaskDataMeshSpiderIntersection : public twTaskData {
public:
  static constexpr int kTaskId = 0x2008;

  twTaskDataMeshSpiderIntersection() { targetKind = 0x12000000; }

  int32_t planeCount = 0;
  // Surface length of each half of every section.
  float length = 0.0f;
  ConstrainedPointEx centre;
  // Out, one entry per plane: its angle in degrees, and where centre
  // stands in its polylines.
  std::vector<float> angles;
  std::vector<int32_t> centreIndex;
  // Copied with the record; no one writes or reads it.
  std::vector<twVec3f> extra;
  // Out, one polyline per plane: in the plane's (u, v) coordinates, and in
  // space.  A plane whose walk failed keeps empty lists.
  std::vector<std::vector<twVec2f>> planeCoords;
  std::vector<std::vector<twVec3f>> points;
};
