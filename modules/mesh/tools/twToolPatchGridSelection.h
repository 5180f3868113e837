#pragma once
// twToolPatchGridSelection: edits the patch grids of the composite surfaces
// (object kind 0x19000000): the numeric-pad keys double, halve, add to and
// subtract from the grid resolution through the grid editor (task 0x6008),
// Delete removes patches, and the requests of the patch and grid tasks run
// on copies, the editing ones in the background.  The records of the six
// tasks it fills are fetched on the first Enter and kept for the tool's
// life.

#include "twHeldTaskData.h"
#include "twToolPatchSelectionBase.h"

class twToolPatchGridSelection : public twToolPatchSelectionBase {
public:
  explicit twToolPatchGridSelection(int objectKind);
  ~twToolPatchGridSelection() override;

  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  int OnMouseMotion(twVec2f pos) override;
  int OnCommand(int command, int action) override;
  bool OnTaskRequest(int taskId, twTaskData* data, bool wait) override;
  bool OnTaskDone(int taskId, twTaskData* data, int state) override;

  void ReportCounts() override;

protected:
  bool RunsHere(int taskId) override;
  bool RunsInBackground(int taskId) override;
  void DeletePatches() override;

private:
  void StepResolution(int command);

  // Records of 0x6003, 0x6002, 0x6001, 0x6004, 0x6008 and 0x6009, made
  // from the default records, each with the tool's reference; empty while
  // no module registers the task.
  twHeldTaskData patchEditor_;
  twHeldTaskData patchSubdivide_;
  twHeldTaskData patchDelete_;
  twHeldTaskData patchMapCreator_;
  twHeldTaskData gridEditor_;
  twHeldTaskData gridMerger_;
};
