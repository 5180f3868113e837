#pragma once
// The record of the plane-mesh intersection task (0x2007), registered by
// twKernel: a plane walk over one mesh.  Operation codes in the header:
//   0 start to end (first walker family), 1 start to end, 2 start to a
//   tolerant end, 3 start to end in the plane through both points and their
//   normals, 4 closed cross section through start, 5 and 6 a section of
//   `length` on both sides of start (along the surface / in space), 7 the
//   point where `ray` meets the surface, 8 and 9 the surface point nearest
//   to the end position.
// The mesh fills it for its surface-point moves (7 and 8); the section
// tools read result, end, walkerPoints or curveIndex after the run.

#include "ConstrainedPointEx.h"
#include "twLine3.h"
#include "twPlane3d.h"
#include "twTaskData.h"

#include <cstdint>
#include <vector>

class twTaskDataPlaneMeshIntersection : public twTaskData {
public:
  static constexpr int kTaskId = 0x2007;

  twTaskDataPlaneMeshIntersection() { targetKind = 0x12000000; }

  // Copied with the record; no operation reads it.
  void* reserved = nullptr;
  // Operations 7 and 9: hidden faces count as missing.
  bool skipHiddenFaces = false;
  // Operations 4 to 6: make a curve object of the result.
  bool createCurve = false;
  bool curveVisible = true;
  // Out: the curve the last request created.
  int32_t curveIndex = 0;
  twPlane3d plane;
  // Operations 5 and 6: length of each half of the section.
  float length = 0.0f;
  // Kind 255 (none) until a requester names a point.
  ConstrainedPointEx start;
  // In; operations 7 to 9 also write the point reached into it.
  ConstrainedPointEx end;
  // Operation 7: origin and unit direction.
  twLine3d ray;
  // Out: the polyline.
  std::vector<ConstrainedPointEx> result;
  // Out (1, 2, 3, 8, 9): the crossings of the walker front that finished.
  // The record's own copy: a background copy of the record outlives the
  // task's next request, which reuses the walker.
  std::vector<ConstrainedPointEx> walkerPoints;
};
