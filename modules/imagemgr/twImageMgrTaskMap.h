#pragma once
// The image module's tasks, by task id, for its GetTaskMap export.

#include "twPluginMaps.h"

namespace twImageMgrTaskMap {

// Adds a new object of every task of the module to the map.
void Fill(twTaskMap& tasks);

}  // namespace twImageMgrTaskMap
