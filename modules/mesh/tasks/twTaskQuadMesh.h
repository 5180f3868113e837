#pragma once
// The quad mesh task (0x201B): pairs adjacent triangles into quads (face
// attribute 36), greedily in face order, or dissolves such pairs.

#include "twTaskAdaptor.h"

class twTaskQuadMesh : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x201B;

  // A fresh record given the module's default record's values.
  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  // Nothing is copied unless both records are twTaskDataMeshQuadEditor records.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
