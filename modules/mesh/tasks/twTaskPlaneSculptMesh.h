#pragma once
// The plane-sculpt task (0x200E): stretches the selected meshes between two
// moved planes, or projects their hole rims onto a plane.

#include "twTaskAdaptor.h"

class twTaskPlaneSculptMesh : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x200e;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
