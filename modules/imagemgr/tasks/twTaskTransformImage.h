#pragma once
// The image transform task (0x9001): resamples a float image to a new size
// into a new float image (nearest sample), once per record: it works only
// while the record's result id is -1 and then writes it.  The source is
// deleted afterwards when the record asks, but only once a result exists,
// so a refused run never loses the only copy.

#include "twImageTask.h"

class twTaskTransformImage : public twImageTask {
public:
  static constexpr int kTaskId = 0x9001;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
