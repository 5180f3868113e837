#pragma once
// The mesh deletion record as the kernel makes it: the class of every
// record the deletion task creates and of its default record.  It adds no
// fields.

#include "twTaskDataDeleteMesh.h"

class twTaskDataDeleteMeshImpl : public twTaskDataDeleteMesh {
public:
  twTaskDataDeleteMeshImpl() = default;
  ~twTaskDataDeleteMeshImpl() override;
};
