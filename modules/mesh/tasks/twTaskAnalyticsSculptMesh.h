#pragma once
// The analytic-sculpt task (0x200F): flattens the vertices of the selected
// faces onto a plane, fully or weighted, and puts them back onto a moved
// plane at stored plane coordinates.

#include "twTaskAdaptor.h"

class twTaskAnalyticsSculptMesh : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x200f;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
