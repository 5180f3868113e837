#pragma once
// The plane section task (0x5001): section curves of meshes with one
// plane or a series of parallel or rotated planes, traced by the plane-mesh
// intersection task into the curve manager, when one is registered.

#include "twTaskAdaptor.h"

class twTaskPlaneSectionCurve : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x5001;

  // A fresh record given the module's default record's values.
  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  // Nothing is copied unless both records are twTaskDataPlaneSectionCurve records.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
