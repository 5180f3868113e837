#pragma once
// The record of the face feature selection task (0x2003).  The task acts by
// the selection mode, not by the header's operation code, which it reads as
// the scope of the modes that honour one: 0 every mesh that passes the
// traversal filter, 1 the same meshes without their hidden or locked faces,
// 2 only the mesh meshIndex.  Modes used by requesters: 1 clear, 2 invert,
// 3 seed fill all, 4 seed fill (threshold rings), 5 rings from the holes,
// 6 rings from the largest hole, 7 grow over sharp faces, 11 sharpest angle
// less than, 12 blunt angle greater than, 15 dihedral angle greater than,
// 35 edge length greater than, 46 small islands (floaters), 48 ears on
// holes, 51 faces without a quad partner.  New records are copies of the
// default record, so what the options store there travels with every
// later request.  Requesters match the record by dynamic_cast, which
// compares class names across modules, so the name and the field order are
// the contract.

#include "twTaskData.h"

#include <cstdint>

class twTaskDataMeshFaceFeatureSelect : public twTaskData {
public:
  static constexpr int kTaskId = 0x2003;

  int32_t selectionMode = 0;
  // The mode's parameter: degrees, a length, a ratio, a fraction or a ring
  // count (truncated), as the mode reads it.
  float threshold = 0.0f;
  // The upper bound of the range modes.
  float threshold2 = 0.0f;
  int32_t meshIndex = 0;
};
