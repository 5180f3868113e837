#pragma once
// twToolHalvikScannerControl: the mesh selection tool beside a Halvik
// digitizer (tool 0x300F).  It routes the Halvik requests (0x8000 to
// 0x8024) and their completions through twHalvikRoutines, runs the
// automatic turntable sequence and the live monitor from its periodic
// update, prepares the digitizer's view layout on entry and ends the
// monitoring when it is left.  Everything else, keys included, is the
// selection tool's.
//
// No module of this system registers a Halvik task: then its requests
// answer false and the update does nothing.

#include "twToolMeshSelection.h"

class twToolHalvikScannerControl : public twToolMeshSelection {
public:
  explicit twToolHalvikScannerControl(int objectKind);

  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  // Only redraws every view: the redraw mode stays what it is.
  void Activate(int backupMode) override;
  bool OnTaskRequest(int taskId, twTaskData* data, bool wait) override;
  bool OnTaskDone(int taskId, twTaskData* data, int state) override;
  void OnUpdate() override;
};
