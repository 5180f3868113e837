/*
 * Clears the object selection by running the selection task between two Exit calls on the current
 * sub-tool; without a tool, an app or a task manager it does nothing.
 */
#include "twToolMeshManipulatorMgr.h"

#include "twApp.h"
#include "twTaskData.h"
#include "twTaskMgr.h"

// Named: the sources of the module share unity batches.
namespace manipulator_mgr {

constexpr int kTaskSelection = 0x2002;
constexpr int kClearObjectSelection = 21;

}  // namespace manipulator_mgr

twToolMeshManipulatorMgr::twToolMeshManipulatorMgr(twTool* translate, twTool* rotate, twTool* scale)
    : twMiniToolMgrAdaptor({translate, rotate, scale})
{
}

void twToolMeshManipulatorMgr::ClearObjectSelection()
{
  twTool* current = CurrentTool();
  twTaskMgr* tasks = GetApp() ? GetApp()->GetTaskMgr() : nullptr;
  if (!current || !tasks)
    return;
  current->Exit(false);
  // The record outlives the call, so later runs only rewrite opCode. If none could be had, the run
  // is skipped but the second Exit still happens.
  if (!selectionRecord)
    selectionRecord = twHeldTaskData(tasks, manipulator_mgr::kTaskSelection);
  if (twTaskData* record = selectionRecord.get()) {
    record->opCode = manipulator_mgr::kClearObjectSelection;
    tasks->RunTask(manipulator_mgr::kTaskSelection, record);
  }
  current->Exit(false);
}
