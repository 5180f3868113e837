#pragma once
// The record of the marker edit task (0x2027).  Operation codes in the
// header: 0 nothing, 1 move markers, 2 hand `value` to the marker manager.
// Moved markers become free points.  New records are copies of the task's
// default record, which the option commands edit.

#include "twTaskData.h"

#include <cstdint>

class twTaskDataEditMarker : public twTaskData {
public:
  static constexpr int kTaskId = 0x2027;

  twTaskDataEditMarker() { targetKind = -1; }
  twTaskDataEditMarker(const twTaskDataEditMarker& other) : twTaskData(other) { CopyFields(other); }
  // The tools pass requests on as copies: the operation code travels with
  // the fields.
  twTaskDataEditMarker& operator=(const twTaskDataEditMarker& other)
  {
    if (this != &other) {
      twTaskData::operator=(other);
      CopyFields(other);
    }
    return *this;
  }

  // The marker scope of operation 1: 0 the selected markers, 1 the marker
  // `markerIndex`.
  int32_t target = 0;
  int32_t markerIndex = 0;
  // The marker parameter: operation 2 hands it to the manager's Command.
  int32_t value = 0;
  // Operation 1: (x, y, z) is the new position, else an offset.  With the
  // selected markers a position moves only a selection of exactly one.
  bool absolute = false;
  float x = 0.0f, y = 0.0f, z = 0.0f;

private:
  void CopyFields(const twTaskDataEditMarker& o)
  {
    opCode = o.opCode;
    target = o.target;
    markerIndex = o.markerIndex;
    value = o.value;
    absolute = o.absolute;
    x = o.x;
    y = o.y;
    z = o.z;
  }
};
