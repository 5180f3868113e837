#pragma once
// The record of the box widget editor task (0xE004), which stores, shows,
// hides or deletes the analytic box that the box widget edits (the box
// whose id is the value of the long flag named by boxFlag).  Operation
// codes in the header: 0 store `box` and show it, or hide the box when
// `box` is empty (the task then fails); 1 hide; 2 delete and hide.
//
// New records are copies of the task's default record, so operation 0 on
// a new record applies the box the editor keeps there.

#include "twBox.h"
#include "twTaskData.h"
#include "twVec3.h"

#include <cstdint>

class twTaskDataBoxWidgetEditor : public twTaskData {
public:
  static constexpr int kTaskId = 0xE004;

  twTaskDataBoxWidgetEditor()
  {
    taskId = -1;
    targetKind = -1;
    runMode = 2;
  }

  int32_t unreadWords[2] = {0, 0};
  double unreadValues[3] = {0.0, 0.0, 0.0};
  int32_t unreadWord = 0;
  int32_t unreadOne = 1;
  // Id of the long flag that holds the id of the box to edit.
  int32_t boxFlag = 0;
  int32_t unreadWords2[2] = {0, 0};
  float unreadScales[2] = {1.0f, 1.0f};
  int32_t unreadWords3[2] = {0, 0};
  // The widget position, set by the mesh box tool.
  twVec3d position{0.0, 0.0, 0.0};
  twBox3d box;
  double spare[3] = {0.0, 0.0, 0.0};
};
