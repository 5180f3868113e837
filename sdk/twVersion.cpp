// Compiled into every module (not taken from a static library, where an
// object nobody references would be left out).
#include "twVersion.h"

TW_EXPORT float GetTWVersion(int) { return twKernelVersion; }
