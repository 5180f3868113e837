#pragma once
// The record of the scan-file control task (0x802E), which no module of
// this system registers.  Only the operation code in the header is sent:
// the scanner tool asks for 5 and then 2 when it leaves a scan-file run.

#include "twTaskData.h"

class twTaskDataOstrelVrdControl : public twTaskData {
public:
  static constexpr int kTaskId = 0x802E;

  twTaskDataOstrelVrdControl() { targetKind = -1; }
};
