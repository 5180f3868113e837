#pragma once
// What several of the kernel's tasks must agree on beyond the system-wide
// codes (twTypeCodes.h, twAttributeIds.h, twWalkModes.h, twViewFlags.h):
// the start of a search for the nearest.

namespace twKernelTaskCode {

// Farther than anything a search for the nearest compares.
inline constexpr double kNoDistance = 1e20;

}  // namespace twKernelTaskCode
