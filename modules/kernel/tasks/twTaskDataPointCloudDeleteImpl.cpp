#include "twTaskDataPointCloudDeleteImpl.h"

// The task reads no target kind: it always works on point clouds.
twTaskDataPointCloudDeleteImpl::twTaskDataPointCloudDeleteImpl() { targetKind = -1; }
