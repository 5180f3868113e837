#pragma once
// The record of the edge break task (0x4001): the collapse record's four
// fields (see twTaskDataCollapseEdge.h; t is the fraction of the way from
// the second vertex to the first) and the index of the vertex the break
// inserted, -1 when the mesh has no such edge or refused it.

#include "twTaskData.h"

#include <cstdint>

class twTaskDataBreakEdge : public twTaskData {
public:
  static constexpr int kTaskId = 0x4001;

  int16_t meshIndex = 0;
  int32_t firstVertex = 0;
  int32_t secondVertex = 0;
  float t = 0.0f;
  // Written by the task.
  int32_t newVertex = 0;
  // Copied with the record; nobody reads them.
  int32_t reserved[3] = {0, 0, 0};
};
