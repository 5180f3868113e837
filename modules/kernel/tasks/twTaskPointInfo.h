#pragma once
// The point-info task (0x1000): the point of a point cloud nearest to a
// screen position in the current view's point pick picture (layer 0).  The
// search widens ring by ring, up to four pixels away, and takes the first
// pixel that names a live point; pixels whose number no longer names a
// point (its cloud deleted or the point gone since the picture was drawn)
// count as empty.  Execute answers whether a point was found and then
// fills the record's pointSet, point and position.

#include "twTaskAdaptor.h"

class twTaskPointInfo : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x1000;

  // A record made by its constructor; the default record is not copied.
  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  // Every field after the record's type; both must be point-info records.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
