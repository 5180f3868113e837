#pragma once
// The mesh extension task (0x2015): thickens meshes into shells, an
// offset copy of every vertex along its normal with reversed faces over it,
// and on request a band closing each hole rim to its copy.

#include "twTaskAdaptor.h"

class twTaskExtendMesh : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x2015;

  // A fresh record given the module's default record's values.
  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  // Nothing is copied unless both records are twTaskDataExtendMesh records.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
