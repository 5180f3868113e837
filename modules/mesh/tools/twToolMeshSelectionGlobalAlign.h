#pragma once
// twToolMeshSelectionGlobalAlign: the selection tool that runs a global
// alignment step by step.  A request for it (task 0x201C, operation 3, or
// 4 to merge afterwards) only arms a loop; the periodic update then starts
// one alignment pass at a time in the background, on every tenth idle
// update, redraws every few passes and stops at the record's pass limit,
// at convergence or on abort.  Leaving the tool bakes the alignment into
// the meshes.
//
// Each pass runs on its own copy of the task's default record, made when
// the pass starts: the default record lives as long as the module and is
// edited in place by the task command library while a pass runs.

#include "twToolMeshSelection.h"

class twToolMeshSelectionGlobalAlign : public twToolMeshSelection {
public:
  twToolMeshSelectionGlobalAlign();

  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  bool OnTaskRequest(int taskId, twTaskData* data, bool wait) override;
  bool OnTaskDone(int taskId, twTaskData* data, int state) override;
  void OnUpdate() override;

private:
  bool StartPass();
  void RequestMerge();
};
