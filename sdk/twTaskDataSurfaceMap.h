#pragma once
// The record of the surface map task (0x9), which makes the selected image a
// texture of the first selected mesh (mode 0) or removes a texture slot from
// every selected mesh (mode 1).  New records are copies of the task's
// default record.

#include "twTaskData.h"

class twTaskDataSurfaceMap : public twTaskData {
public:
  static constexpr int kTaskId = 0x9;

  twTaskDataSurfaceMap()
  {
    taskId = -1;
    targetKind = -1;
    runMode = 2;
  }

  // Any value other than 0 makes the task do nothing.
  int32_t disabled = 0;
  // 0 assign the selected image, 1 remove the texture.
  int32_t mode = 0;
  // Texture slot 0-7 of the mesh appearance.
  int32_t textureSlot = 0;
};
