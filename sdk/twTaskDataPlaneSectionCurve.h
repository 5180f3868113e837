#pragma once
// The record of the plane section curve task (0x5001), registered by twMesh
// (whose own class derives from this one and adds nothing a requester
// sees).  Operation code in the header: the kind of series, 0 and 1
// parallel planes, 2 and 3 rotated planes; 4 asks for a section at the
// plane widget, which the plane tool turns into 0 with the widget's plane
// in the record.  A series is cut only when step, start and end ask for
// more than one plane; otherwise the one plane of the record.

#include "twPlane3f.h"
#include "twTaskData.h"

#include <cstdint>

class twTaskDataPlaneSectionCurve : public twTaskData {
public:
  static constexpr int kTaskId = 0x5001;

  twTaskDataPlaneSectionCurve() { targetKind = -1; }

  // 0 every mesh that passes the walk filter, 1 the selected meshes, 2 the
  // mesh at meshIndex.
  int32_t scope = 1;
  // 0 x, 1 y, 2 z: normal of the parallel planes, or the rotation axis.
  int32_t axis = 0;
  // Distance between parallel planes, or degrees between rotated planes.
  double step = 1.0;
  float start = 0.0f;
  float end = 0.0f;
  twPlane3f plane;
  int32_t meshIndex = 0;
  // Single section: only faces with all corners inside the plane's
  // rectangle (the widget's extent) are cut.
  bool limitToRectangle = false;
};
