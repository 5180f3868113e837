#pragma once
// The record of the image transform task (0x9001), which resamples a float
// image to a new size into a new image.  Operation code 0 is the only one.
// New records are copies of the task's default record.

#include "twTaskData.h"

class twTaskDataTransformImage : public twTaskData {
public:
  static constexpr int kTaskId = 0x9001;

  twTaskDataTransformImage()
  {
    taskId = -1;
    targetKind = -1;
    runMode = 2;
  }

  int32_t imageId = 0;
  // The resampled image; the task works only while it is -1, then writes it.
  int32_t resultImageId = -1;
  int32_t width = 0;
  int32_t height = 0;
  // Delete the source once the result exists.
  uint8_t deleteSource = 0;
};
