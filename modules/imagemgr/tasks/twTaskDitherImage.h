#pragma once
// The dithering task (0x9000): turns the record's image into black (0.0)
// and white (1.0) floats in place, a grey image first made float grey.
// The operation code is the method: 0 Floyd-Steinberg, 1 Stucki, 2 Jarvis-
// Judice-Ninke (error diffusion in row order), 3 Ostromoukhov (variable
// coefficients, serpentine), 4-7 ordered by a Bayer matrix of 2, 3, 4 and
// 8.  An unknown method, a missing image or one that cannot become float
// grey (not 4 channels) fail and leave the image as it was.

#include "twImageTask.h"

class twTaskDitherImage : public twImageTask {
public:
  static constexpr int kTaskId = 0x9000;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
