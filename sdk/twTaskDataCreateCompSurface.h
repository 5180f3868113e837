#pragma once
// The record of the composite-surface creation task (0x5F00), which no
// module of this system registers: the control-point counts and degrees in
// u and v of the surface to create, kept in the default record for its
// next run.

#include "twTaskData.h"

#include <cstdint>

class twTaskDataCreateCompSurface : public twTaskData {
public:
  static constexpr int kTaskId = 0x5F00;

  int32_t cvCountU = 0;
  int32_t cvCountV = 0;
  int32_t degreeU = 0;
  int32_t degreeV = 0;
};
