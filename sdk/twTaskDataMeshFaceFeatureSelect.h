#pragma once
// The record of the face feature selection task (0x2003).  After the header
// and its operation code come the selection mode, an angle in degrees and a
// mesh index.  The task acts by the mode, not by the operation code: mode 11
// selects the faces of the mesh steeper than the angle, mode 46 its floating
// parts.  Requesters match the record by dynamic_cast, which compares class
// names across modules, so the name and the field order are the contract.

#include "twTaskData.h"

class twTaskDataMeshFaceFeatureSelect : public twTaskData {
public:
  static constexpr int kTaskId = 0x2003;

  int32_t selectionMode = 0;
  float angle = 0.0f;
  int32_t meshIndex = -1;
};
