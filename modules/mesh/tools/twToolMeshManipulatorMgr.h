#pragma once
// twToolMeshManipulatorMgr (tool 0x301D): the translate, rotate and scale
// tools as one tool, Tab stepping through them (Shift+Tab backward).  The
// three are the registry's own instances, also registered under their own
// ids, so a setting made through one path is seen through the other.
// Entering always starts with translate; a switch finishes the old tool's
// widget edit (its Exit) before the new one shows its widget.

#include "twHeldTaskData.h"
#include "twMiniToolMgrAdaptor.h"

class twToolMeshManipulatorMgr : public twMiniToolMgrAdaptor {
public:
  twToolMeshManipulatorMgr(twTool* translate, twTool* rotate, twTool* scale);

  // Leaves the current sub-tool's edit, clears the object selection
  // (operation 21 of the selection task) and leaves again, so that the
  // widget goes with the selection.
  virtual void ClearObjectSelection();

private:
  // Made on first use and kept.
  twHeldTaskData selectionRecord;
};
