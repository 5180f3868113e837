/*
 * Takes input without acting on it: mouse, 3D mouse, device and key handlers return false, which
 * tells the caller that nothing was handled. The flag-change hooks and the save bracket return
 * true instead, so that code which stops on a refusal carries on. No call changes what a later one
 * answers.
 */
#pragma once
// A tool manager that answers every operation neutrally (no tool, nothing
// handled, modifiers and buttons released), for test doubles to derive from
// and override only what a test looks at.

#include "twToolMgr.h"
#include "twVec2.h"
#include "twVec3.h"

class twNeutralToolMgr : public virtual twToolMgr {
public:
  void Start(int) override {}
  bool HasPendingWork() override { return true; }
  void Clear() override {}
  bool SetTool(int, bool, int) override { return false; }
  twTool* GetCurrentTool() override { return nullptr; }
  // Matches the null from GetCurrentTool; a double that supplies a tool should override both.
  int GetCurrentToolID() override { return -1; }
  bool Commit() override { return false; }
  bool Undo(bool) override { return false; }
  bool OnMouseButton(int, int, twVec2f) override { return false; }
  bool OnMouseDrag(twVec2f) override { return false; }
  bool OnMouseMotion(twVec2f) override { return false; }
  bool OnMouseWheel(int) override { return false; }
  bool OnMouseLeave() override { return false; }
  bool On3DMouseButton(int, int, twVec3f) override { return false; }
  bool On3DMouseDrag(twVec3f) override { return false; }
  bool On3DMouseMotion(twVec3f) override { return false; }
  bool OnDevice(int, int, int) override { return false; }
  bool OnKey(int, int) override { return false; }
  bool OnTaskRequest(int, twTaskData*, bool) override { return false; }
  bool PostEvent(int, twTaskData*, int) override { return true; }
  bool SyncWidget() override { return false; }
  bool BeforeFlagChange(int, int) override { return true; }
  bool AfterFlagChange(int, int) override { return true; }
  bool Update() override { return true; }
  void OnViewChanged() override {}
  // Released is 1 for a button and 2 for a modifier key, not 0, so these results must be compared
  // with the state values and not tested as booleans.
  int GetMouseButtonState(int) override { return 1; }
  int GetModifierKeyState(int) override { return 2; }
  void ResetModifierKeyStates() override {}
  twWidget* GetWidget(int) override { return nullptr; }
  void PushFileLoadingTool() override {}
  void PopFileLoadingTool() override {}
  bool BeginSave() override { return true; }
  bool EndSave() override { return true; }
  // Echoes the id, so a caller can pass the result on to SetState or DeleteState, which ignore it.
  int SaveState(int stateId) override { return stateId; }
  void SetState(int) override {}
  void DeleteState(int) override {}
};
