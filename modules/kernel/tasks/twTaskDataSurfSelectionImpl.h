#pragma once
// The mesh selection record as the kernel makes it: the class of every
// record the selection task creates and of its default record, and the
// only class its Execute accepts.  It adds no fields.

#include "twTaskDataMeshSelection.h"

class twTaskDataSurfSelectionImpl : public twTaskDataMeshSelection {
public:
  twTaskDataSurfSelectionImpl() = default;
  ~twTaskDataSurfSelectionImpl() override;
};
