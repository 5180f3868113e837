#pragma once
// The record of the hole bridge task (0x2019): a strip of quads between two
// boundary edges, inside one hole or between two, or the zip that closes
// the gap between an island and the hole around it.  Operation codes in the
// header: 0 gap to island, 1 inside one hole, 2 between two holes, 3 and 4
// inside one hole along one or two rail curves, 5 and 6 between two holes
// along one or two rail curves.
//
// New records hold these defaults, not the task's default record: the
// bridging callers fill every field they rely on.

#include "twTaskData.h"

class twCurve;

class twTaskDataMeshHoleBridge : public twTaskData {
public:
  static constexpr int kTaskId = 0x2019;

  twTaskDataMeshHoleBridge() = default;

  // Operation 0: 0 finds the holes itself, 1 takes holeA and holeB.
  int32_t gapMode = 0;
  int32_t meshIndex = -1;
  // After a bridge inside one hole, holeA holds one of the two resulting
  // holes and holeB the new one.
  int32_t holeA = -1;
  int32_t holeB = -1;
  // The bridge ends: boundary vertex ids on holeA, and on holeA or holeB.
  int32_t vertexA = -1;
  int32_t vertexB = -1;
  // Curves the rails follow (operations 3 to 6); not owned.
  twCurve* railCurveA = nullptr;
  twCurve* railCurveB = nullptr;
  // Copied with the record; no operation reads it.
  int32_t spare = 1;
  bool selectNewHoles = false;
  // Operation 1: smooth and ear-clip both resulting holes.
  bool fillAfterBridge = true;
  // Segments of the bridge minus one; below 0 chosen from the gap.
  int32_t segmentCount = -1;
};
