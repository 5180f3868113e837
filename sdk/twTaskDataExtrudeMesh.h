#pragma once
// The record of the extrusion task (0x2031), registered by twMesh: mesh
// elements over an ordered list of markers (the touch probers' probe
// points).  Operation codes in the header: 0 marker points / open strip,
// 1 marker points / closed strip, 2 marker fan / open fan, 3 marker fan /
// closed fan; plain meshes (kind 0x12000000) take the first reading,
// constrained meshes (0x1A000000) the second.  New records are copies of
// the default record.

#include "ConstrainedPoint.h"
#include "twTaskData.h"

#include <cstdint>
#include <vector>

class twTaskDataExtrudeMesh : public twTaskData {
public:
  static constexpr int kTaskId = 0x2031;

  twTaskDataExtrudeMesh() { targetKind = 0x12000000; }

  // Carried for the requesters that set them; the task reads none of the
  // three.
  int32_t unnamed = 0;
  bool option = true;
  float tolerance = 0.0001f;
  // Marker indices of the marker manager, in probe order.
  std::vector<int32_t> markers;
  // Out, for a strip: its second-last and last vertex, {1, mesh, vertex} or
  // the vertex marker's own point.
  ConstrainedPoint stripEndA;
  ConstrainedPoint stripEndB;
};
