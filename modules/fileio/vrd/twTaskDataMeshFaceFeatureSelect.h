#pragma once
// The record of the face feature selection task (0x2003): after the header
// and its operation code, the selection mode, an angle in degrees and a
// mesh index.  The task reads the mode, not the operation code: mode 11
// selects the faces steeper than the angle, mode 46 the floating parts.
//
// No module registers the task yet, so its record is declared here, where
// it is filled; it belongs beside the other shared records once the task
// exists.  Records are matched by dynamic_cast, which compares class names
// across modules, so the name and the field order are the contract.

#include "twTaskData.h"

class twTaskDataMeshFaceFeatureSelect : public twTaskData {
public:
  int32_t selectionMode = 0;
  float angle = 0.0f;
  int32_t meshIndex = -1;
};
