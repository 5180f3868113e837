#pragma once
// The record of the colour image editing task (0x9004).  Operation codes in
// the header, among others: 0 capture the screen, 3 hue to sine grey,
// 11 generate maps, 12 combine RGB images, 13 create pattern images.  New
// records are copies of the task's default record.

#include "twTaskData.h"

class twTaskDataEditRGBImage : public twTaskData {
public:
  static constexpr int kTaskId = 0x9004;

  twTaskDataEditRGBImage()
  {
    taskId = -1;
    targetKind = -1;
    runMode = 2;
  }

  // The source image; a capture writes the id of the captured image here.
  int32_t imageId = 0;
  int32_t secondImageId = 0;  // mask image of operation 5
  int32_t resultImageId = 0;  // the image an operation creates
  int32_t radius = 1;         // window radius of operations 5 and 6
  // The rejected hue band, degrees, both ends excluded.
  float hueHigh = 0.0f;
  float hueLow = 0.0f;
  int32_t passes = 1;  // operation 11
};
