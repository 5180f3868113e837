#pragma once
// The record the combined methods run their steps with: a decimation
// record that also carries a face target per mesh, so that every step
// aims each selected mesh by its own size.  The task reads the table when
// it is handed such a record; any other record aims by its faceCount.

#include "twFaceTargets.h"
#include "twTaskDataDecimateMesh.h"

class twDecimateWorkRecord : public twTaskDataDecimateMesh {
public:
  twFaceTargets targets;
};
