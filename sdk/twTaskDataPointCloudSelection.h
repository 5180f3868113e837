#pragma once
// The record of the point-cloud selection task (0x1001), registered by
// twKernel.  The selection mode says what is done: 1 to 6 the interactive
// selections by screen shape, whose shape is the header's operation code;
// 7 clear the cloud selection, 8 clear the point selection, 9 invert the
// cloud selection, 10 invert the point selection, 11 seed-fill onto the
// alignment partners, 12 select every visible cloud, 13 every locked
// cloud, 14 the visible points, 15 nothing, 16 every second live point of
// each visible cloud.  New records start from the constructor, not from the
// default record.

#include "twTaskData.h"
#include "twVec2.h"

#include <cstdint>
#include <vector>

class twTaskDataPointCloudSelection : public twTaskData {
public:
  static constexpr int kTaskId = 0x1001;

  twTaskDataPointCloudSelection() { targetKind = -1; }

  int32_t selectionMode = 0;
  // Screen pixels: the rectangle's corners; the circle's centre or the
  // screen position in x0, y0.
  double x0 = 0.0, y0 = 0.0;
  double x1 = 0.0, y1 = 0.0;
  double unread[3] = {0.0, 0.0, 0.0};
  float radius = 0.0f;  // pixels
  int32_t unreadWord = 0;
  // The lasso in screen coordinates, held by the record itself so that a
  // copy made for a background run owns its polygon.
  std::vector<twVec2f> lasso;
  int32_t unreadWords[2] = {0, 0};
};
