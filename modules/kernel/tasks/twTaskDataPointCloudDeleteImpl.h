#pragma once
// twKernel's record of the point-cloud deletion task (0x1002).  Callers
// know it by its interface, twTaskDataPointCloudDelete; the module makes
// this class so that a record it hands out starts as every kernel record
// does, with no target kind.

#include "twTaskDataPointCloudDelete.h"

class twTaskDataPointCloudDeleteImpl : public twTaskDataPointCloudDelete {
public:
  twTaskDataPointCloudDeleteImpl();
};
