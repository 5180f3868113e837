#pragma once
// The grey image task (0x9003): fifteen operations on float grey images in
// place.  0-5 first make a byte image float grey; 6-12 need one already
// (else false); 13 (to integers) and 14 (to false colour) leave a byte
// image as it is.  Range(lo, hi) maps |p| <= |lo| to 0, beyond |hi| to +-1
// and the rest linearly between, keeping the sign.
//
// Every check comes before the first write, so a refused record (unknown
// operation, missing or unequal images, an image that cannot become float,
// no colour table for 14, high <= low for 4) changes nothing.

#include "twImageTask.h"

class twTaskEditMonoImage : public twImageTask {
public:
  static constexpr int kTaskId = 0x9003;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
