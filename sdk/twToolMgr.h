#pragma once
// The tool manager: the registries of interactive tools and 3-D widgets
// offered by the modules, and a stack of active tools whose top is the
// current tool.  Input events, task requests, flag-change notices, file and
// save hooks and finished background tasks all reach the current tool
// through it.  Modules and the kernel reach it through twApp::GetToolMgr;
// the operation order is shared by all of them.
//
// Buttons: 0 left, 1 middle, 2 right; actions: 0 press, 1 release, 2 double
// click.  Positions are pixels of the active view (3-D mouse: three floats),
// passed by value.  The answer of an input operation is true when the event
// reached the current tool and its call succeeded.

#include "twVec2.h"
#include "twVec3.h"

class twTaskData;
class twTool;
class twWidget;

class twToolMgr {
public:
  // Start-up call of the application object (makes the record of the undo
  // backup); the argument is not used.
  virtual void Start(int unused) = 0;
  virtual bool HasPendingWork() = 0;
  // Makes tool 0 current when the stack is empty and forgets saved states
  // and backup modes.
  virtual void Clear() = 0;
  // Aborts the running task, empties the stack and pushes the tool; the
  // same tool again is refused unless forced.  The third argument has no
  // effect.
  virtual bool SetTool(int toolId, bool force, int unused) = 0;
  // Null / -1 when the stack is empty.
  virtual twTool* GetCurrentTool() = 0;
  virtual int GetCurrentToolID() = 0;
  // Commits / restores the undo backup of the current tool's edits.
  virtual bool Commit() = 0;
  virtual bool Undo(bool refresh) = 0;

  virtual bool OnMouseButton(int button, int action, twVec2f pos) = 0;
  virtual bool OnMouseDrag(twVec2f pos) = 0;
  virtual bool OnMouseMotion(twVec2f pos) = 0;
  virtual bool OnMouseWheel(int delta) = 0;
  virtual bool OnMouseLeave() = 0;
  virtual bool On3DMouseButton(int button, int action, twVec3f pos) = 0;
  virtual bool On3DMouseDrag(twVec3f pos) = 0;
  virtual bool On3DMouseMotion(twVec3f pos) = 0;
  virtual bool OnDevice(int a, int b, int c) = 0;
  // Virtual-key code; the manager turns it into modifier states, commands
  // or plain keys for the current tool.
  virtual bool OnKey(int key, int action) = 0;

  // The road by which hosts run tasks: tree updates (task 6) are carried
  // out here, every other request goes to the current tool.
  virtual bool OnTaskRequest(int taskId, twTaskData* data, bool wait) = 0;
  // A background run has ended; the record is queued for the current tool.
  virtual bool PostEvent(int taskId, twTaskData* data, int runState) = 0;
  virtual bool SyncWidget() = 0;
  virtual bool BeforeFlagChange(int flagKind, int flagId) = 0;
  virtual bool AfterFlagChange(int flagKind, int flagId) = 0;
  // Timer: delivers one finished background task to the current tool, or
  // gives it its periodic turn.
  virtual bool Update() = 0;
  // The view has been drawn; the current tool may draw over it.
  virtual void OnViewChanged() = 0;
  // 0 while the button is held.
  virtual int GetMouseButtonState(int button) = 0;
  // 0 held, 1 released, 2 unknown.
  virtual int GetModifierKeyState(int modifier) = 0;
  virtual void ResetModifierKeyStates() = 0;
  // Null when no module registered the id.
  virtual twWidget* GetWidget(int widgetId) = 0;
  // Around a file load or import: the idle tool goes on top of the current
  // tool and comes off again.
  virtual void PushFileLoadingTool() = 0;
  virtual void PopFileLoadingTool() = 0;
  virtual bool BeginSave() = 0;
  virtual bool EndSave() = 0;
  // The current tool under an application state id.
  virtual int SaveState(int stateId) = 0;
  virtual void SetState(int stateId) = 0;
  virtual void DeleteState(int stateId) = 0;

  // Last in the shared order; it deletes no tool or widget.
  virtual ~twToolMgr() = default;
};
