#pragma once
// The record of the hole fill task (0x201A), which closes, caps, smooths and
// widens the holes of triangle meshes.  Operation codes in the header: 0 the
// holes of 3 or 4 sides, 1 repeated boundary vertices, 2 every hole, 3 every
// hole but the keepLargest largest sizes, 4 every hole repeatedly, 5 the
// selected holes, 6 their edges only, 7 one hole, 9 close one corner,
// 10 delete the faces at one boundary vertex, 11 delete the faces along the
// selected holes, 13 smooth around them, 14 relax them, 15 fill and place
// markers, 16 the triangular holes, 18 bridge the selected holes, 22 cap
// them.
//
// New records start as copies of the default record, so that the options
// the commands keep there (the boundary smoothing switches, the ring count
// of the widening) reach the runs made on fresh records.

#include "twTaskData.h"

class twTaskDataMeshHoleFill : public twTaskData {
public:
  static constexpr int kTaskId = 0x201A;

  twTaskDataMeshHoleFill() = default;

  // Operations 7, 9 and 10: the mesh by its index in the mesh manager and
  // the (negative) hole id; -1 names none for operation 10.
  int16_t meshIndex = 0;
  int32_t holeId = 0;
  // Operation 11: the rings deleted are expandRing - 1; below 1 nothing is.
  int32_t expandRing = 1;
  // Operation 13: neighbour rings the position smoother works on.
  int32_t smoothRings = 3;
  // Operations 9 and 10: a position in the hole's boundary-vertex list.
  int32_t holeVertexIndex = 0;
  // Operation 3: how many of the largest hole sizes stay open.
  int32_t keepLargest = 2;
  // Corner-angle limits in degrees, handed to the clipping as floats.
  double sharpAngle = 90.0;
  double fillAngle = 165.0;
  // Operation 5: corner angles oriented by the vertex normal; smooth the
  // boundary and try again when the clipping stalls, and when no corner is
  // below fillAngle.
  bool useNormals = true;
  bool retryStalled = true;
  bool retryNoCorner = true;
  // Operation 4 (and 5 with every hole selected): rounds at most.
  int32_t repeatCount = 10;
};
