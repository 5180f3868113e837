#pragma once
// twToolPatchFaceStitcher: prepares the display for stitching patch faces
// and starts the patch editor (task 0x6003) in its stitching mode; Ctrl+A
// and Ctrl+I take the composite surfaces (0x14000000) alone.

#include "twToolPatchSelectionBase.h"

class twToolPatchFaceStitcher : public twToolPatchSelectionBase {
public:
  explicit twToolPatchFaceStitcher(int objectKind);

  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  int OnMouseMotion(twVec2f pos) override;
  bool OnTaskDone(int taskId, twTaskData* data, int state) override;

  // As the face selection's: activation leaves the redraw mode alone.
  void Activate(int backupMode) override;
  void ReportCounts() override;

protected:
  int SelectAllKind() override;
  bool HidesPatches() override { return false; }
};
