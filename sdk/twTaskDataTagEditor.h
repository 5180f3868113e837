#pragma once
// The record of the tag editor task (12): sets, clears and inverts element
// flags (locked, hidden, texture seam), locks whole objects, marks the
// morphing source and target and edits layer bits.  The operation code in
// the header chooses where (which walk), the tag kind what is done.  New
// records are copies of the task's default record.

#include "twTaskData.h"

#include <cstdint>

class twTaskDataTagEditor : public twTaskData {
public:
  static constexpr int kTaskId = 0xC;

  // The kind of the meshes of operations 20 to 22 is always given by the
  // requester.
  twTaskDataTagEditor() { targetKind = -1; }

  // 6 / 7 lock / unlock faces and their vertices, 15 / 16 hide / show,
  // 17 invert hidden, 20 / 21 morphing source / target, 22 reset the
  // morphing state, 45 / 46 set / clear texture seams, among others.
  int32_t tagKind = 0;
  // The one mesh that operations 9, 15 and 19 walk.
  int32_t meshIndex = 0;
  // Layer bit number (-1 the active layer) or UV attribute id, by tag kind.
  int32_t parameter = 0;
};
