#pragma once
// The record of the analytic-sculpt task (0x200F): the vertices of the
// selected faces are flattened onto a plane, fully or by their weights, or
// put back onto a moved plane at the plane coordinates stored before.
// Operation codes in the header: 0 and 1 the analytic base plane (plain,
// weighted), 2 and 3 `plane` (plain, weighted), 4 store plane coordinates
// and project weighted, 5 and 6 back onto `plane` at the stored
// coordinates (plain, weighted); 7 to 10 do nothing.

#include "twPlane3f.h"
#include "twTaskData.h"

class twTaskDataAnalyticsSculptMesh : public twTaskData {
public:
  static constexpr int kTaskId = 0x200F;

  twTaskDataAnalyticsSculptMesh() { targetKind = -1; }

  twPlane3f plane;
};
