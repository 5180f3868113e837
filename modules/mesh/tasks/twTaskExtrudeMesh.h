#pragma once
// The extrusion task (0x2031): mesh elements over an ordered list of
// markers: vertices or a fan on a new plain mesh, a quad strip or a fan on
// a constrained mesh.

#include "twTaskAdaptor.h"

class twTaskExtrudeMesh : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x2031;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
