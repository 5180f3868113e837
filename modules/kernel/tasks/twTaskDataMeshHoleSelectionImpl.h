#pragma once
// The hole selection record as the kernel makes it: the class of every
// record the hole selection task creates and of its default record, and
// the only class its Execute accepts.  It adds no fields.

#include "twTaskDataMeshHoleSelection.h"

class twTaskDataMeshHoleSelectionImpl : public twTaskDataMeshHoleSelection {
public:
  twTaskDataMeshHoleSelectionImpl() = default;
  ~twTaskDataMeshHoleSelectionImpl() override;
};
