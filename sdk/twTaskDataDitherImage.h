#pragma once
// The record of the image dithering task (0x9000), which turns a grey image
// into black and white in place.  The operation code in the header is the
// method: 0 Floyd-Steinberg, 1 Stucki, 2 Jarvis, 3 Ostromoukhov, 4, 5, 6
// Bayer ordered 2x2, 3x3, 4x4, 7 Bayer ordered.  New records are copies of
// the task's default record, where the task commands keep the method.

#include "twTaskData.h"

class twTaskDataDitherImage : public twTaskData {
public:
  static constexpr int kTaskId = 0x9000;

  twTaskDataDitherImage()
  {
    taskId = -1;
    targetKind = -1;
    runMode = 2;
  }

  int32_t imageId = 0;
  // Grey level (0..1) from which a pixel becomes white.
  float threshold = 0.5f;
};
