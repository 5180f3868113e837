#pragma once
// The point-cloud deletion task (0x1002), by the record's operation code:
//   0  the selected point clouds, their alignment links to other clouds
//      undone on both sides first;
//   1  the point cloud at the record's object index;
//   2  the selected points of every point cloud, each cloud compacted.
// Deleted clouds go to the manager's trash unless boolean flag 0x10002
// asks for them to be destroyed.  Any other code answers false.

#include "twTaskAdaptor.h"

class twTaskDeletePointCloud : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x1002;
  static constexpr int kDestroyFlag = 0x10002;

  // A record made by its constructor; the default record is not copied.
  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  // Every field after the record's type; both must be deletion records.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
