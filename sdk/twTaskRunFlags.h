#pragma once
// Bits of the header byte `flags` of a task parameter record (twTaskData)
// that a task sets while it runs, read by the task manager when the run
// ends.

#include "twTaskData.h"

#include <cstdint>

namespace twTaskRunFlag {

// The run changed no object: the task manager then leaves the change
// serials of the record's target objects alone.  Tasks write much through
// attribute pointers, so every run is taken to have changed its targets
// unless it says otherwise; a clear or a check that found nothing to do
// says so, and the drawings kept of a large scan outlive it.
constexpr uint8_t kChangedNothing = 0x01;

inline void SetChangedNothing(twTaskData& data) { data.flags |= kChangedNothing; }

}  // namespace twTaskRunFlag
