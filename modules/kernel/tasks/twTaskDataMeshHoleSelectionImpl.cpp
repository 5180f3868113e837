#include "twTaskDataMeshHoleSelectionImpl.h"

// Out of line so that the record's type information lives in the kernel,
// where the task's dynamic_cast compares it.
twTaskDataMeshHoleSelectionImpl::~twTaskDataMeshHoleSelectionImpl() = default;
