#include "twTaskDataDeleteMeshImpl.h"

// Out of line so that the record's type information lives in the kernel.
twTaskDataDeleteMeshImpl::~twTaskDataDeleteMeshImpl() = default;
