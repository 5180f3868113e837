#pragma once
// The surface map task (0x9): mode 0 makes the image manager's first
// selected image texture `textureSlot` of the first selected mesh (and the
// image of that mesh's corner UV set); mode 1 empties the slot on every
// selected mesh.  With no mesh selected it first selects every visible,
// selectable mesh.  `disabled` other than 0 makes it do nothing.

#include "twImageTask.h"

class twTaskSurfaceMap : public twImageTask {
public:
  static constexpr int kTaskId = 0x9;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
