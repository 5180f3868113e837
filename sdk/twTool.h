#pragma once
// The interface of an interactive tool (selection, brushes, widgets, camera
// navigation, scanner control, the idle tool).  The tool manager keeps the
// registered tools on a stack and hands every input event, task request and
// notice to the top one through this table; tools come from several modules,
// so the operation order is shared by all of them.  twToolAdaptor implements
// it and is inherited virtually.
//
// Mouse positions are pixels of the active view.  Buttons: 0 left, 1 middle,
// 2 right; actions: 0 down, 1 up, 2 double click (keys: 0 down, 1 up).

#include "twVec2.h"
#include "twVec3.h"

class twApp;
class twTaskData;

class twTool {
public:
  virtual twApp* SetApp(twApp* app) = 0;
  virtual twApp* GetApp() = 0;
  virtual int SetID(int toolId) = 0;
  virtual int GetID() = 0;
  // Reserved slot; answers 0.
  virtual int IntQuery1() = 0;

  // After the tool is pushed; sameGroup when the previous tool reports the
  // same non-zero tool group, so the two can hand state over.
  virtual bool Enter(bool sameGroup) = 0;
  // Before the tool is popped.
  virtual void Exit(bool sameGroup) = 0;
  // Another tool is pushed on top of this one / this one is on top again.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // Last step of a push, with the backup mode the tool manager holds.
  virtual void Activate(int backupMode) = 0;
  virtual int GetToolGroup() = 0;
  // Which data the tool manager backs up for undo of this tool's edits; -1
  // for none.
  virtual int GetBackupMode() = 0;
  // Reserved slots; do nothing.
  virtual void Hook1() = 0;
  virtual void Hook2() = 0;
  // Tools made of sub-tools: make one current / step through them.
  virtual void SelectSubTool(int index) = 0;
  virtual void StepSubTool(int delta) = 0;

  virtual int OnMouseButton(int button, int action, twVec2f pos) = 0;
  virtual int OnMouseDrag(twVec2f pos) = 0;
  virtual int OnMouseMotion(twVec2f pos) = 0;
  // lastPos: where the last button, drag or motion event happened.
  virtual void OnMouseWheel(int delta, twVec2f lastPos) = 0;
  virtual void OnMouseLeave() = 0;
  virtual void On3DMouseButton(int button, int action, twVec3f pos) = 0;
  virtual void On3DMouseDrag(twVec3f pos) = 0;
  virtual void On3DMouseMotion(twVec3f pos) = 0;
  // Modifier index of the tool manager's key table (Ctrl, Shift, Esc).
  virtual void OnModifierKey(int modifier, int action) = 0;
  // Command code of the tool manager's key table (function keys, arrows,
  // numpad + and -).
  virtual int OnCommand(int command, int action) = 0;
  // Plain keys; the adaptor posts the value bound to the key.
  virtual void OnKey(int key, int action) = 0;
  virtual void OnDevice(int a, int b, int c) = 0;

  // Decides how a requested task runs (caller's thread or background, by
  // the record's run mode) and redraws afterwards when asked.
  virtual bool OnTaskRequest(int taskId, twTaskData* data, bool redraw) = 0;
  // A background run has ended (state 3 succeeded, 4 failed); the tool
  // releases the record it handed over.
  virtual bool OnTaskDone(int taskId, twTaskData* data, int state) = 0;
  virtual bool SyncWidget() = 0;
  // Called after the tool manager has committed or restored its backup.
  virtual bool Commit() = 0;
  virtual bool Undo() = 0;
  // Around every flag change of the application.
  virtual bool BeforeFlagChange(int kind, int flagId) = 0;
  virtual bool AfterFlagChange(int kind, int flagId) = 0;
  // Periodic turn given by the tool manager's update.
  virtual void OnUpdate() = 0;
  // The view has been drawn; the tool may draw over it.
  virtual void OnViewChanged() = 0;
  // Around a file load or import.
  virtual void OnFileLoading() = 0;
  virtual void OnFileLoaded() = 0;
  // Around a save or export.
  virtual void BeginSave() = 0;
  virtual void EndSave() = 0;
  // Binds a key (kept lower-case) to the value OnKey posts.
  virtual void SetKeyBinding(int value, char key) = 0;

  // Not one of the listed operations: declared last so that it shifts none
  // of them.
  virtual ~twTool() = default;
};
