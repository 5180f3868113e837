#pragma once
// The marker edit task (0x2027): moves markers to free points, absolutely
// or by an offset, or hands a parameter to the marker manager.

#include "twTaskAdaptor.h"

class twTaskEditMarker : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x2027;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
