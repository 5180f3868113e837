#pragma once
// The record of the box widget (widget 11).  The box itself lives in the
// analytic-surface manager under the id in long flag 0x27008; the record
// keeps the faces built from it at the last pick and the plane the drag is
// measured in.

#include "twPlane3d.h"
#include "twWidgetData.h"

class twBoxWidgetData : public twWidgetData {
public:
  // The grabbed face, 0 to 5; -1 none.
  int32_t currentFace = -1;
  // 0 the +z face, 1 -z, 2 +x, 3 -x, 4 +y, 5 -y.
  twPlane3d faces[6];
  // Through the grab point; its u axis runs along the grabbed face's
  // outward normal, so a u coordinate is a distance along that normal.
  twPlane3d dragPlane;
};
