#pragma once
// The kernel's tool manager.  Its constructor registers the kernel's idle
// tool under id 0, then the tools and the widgets that the modules of
// Plugins offer (the first module in folder order that offers an id keeps
// it), and makes the idle tool current.
//
// The tool stack: its top is the current tool, which receives every input
// event, task request, notice and finished background task.  Selecting a
// tool empties the stack and pushes the one tool; temporary tools (the idle
// tool while a file loads, navigation tools) go on top of it and come off
// again, the tool below being suspended meanwhile.
//
// Locking: the application lock (recursive) serialises the stack changes,
// task requests, notices, input and timer work with the application's other
// users; nothing else is held while a tool runs, so a tool may call back
// into the kernel, this manager included.
// Every call into a tool is guarded: a failing tool is reported on standard
// output and the manager goes on.

#include "twPluginObjects.h"
#include "twTool.h"
#include "twToolMgr.h"
#include "twVec2.h"
#include "twVec3.h"
#include "twWidget.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class twApp;

class twToolMgrImpl : public twToolMgr {
public:
  // An empty plug-in folder (no root found) registers the idle tool only.
  twToolMgrImpl(twApp* app, const std::wstring& pluginFolder);
  // The same with the idle tool given by the caller, for hosts and tests that
  // need to watch or replace what tool 0 does.  The manager owns it.
  twToolMgrImpl(twApp* app, const std::wstring& pluginFolder, std::unique_ptr<twTool> idleTool);
  ~twToolMgrImpl() override;
  twToolMgrImpl(const twToolMgrImpl&) = delete;
  twToolMgrImpl& operator=(const twToolMgrImpl&) = delete;

  void Start(int unused) override;
  bool HasPendingWork() override;
  void Clear() override;
  bool SetTool(int toolId, bool force, int unused) override;
  twTool* GetCurrentTool() override;
  int GetCurrentToolID() override;
  bool Commit() override;
  bool Undo(bool refresh) override;

  bool OnMouseButton(int button, int action, twVec2f pos) override;
  bool OnMouseDrag(twVec2f pos) override;
  bool OnMouseMotion(twVec2f pos) override;
  bool OnMouseWheel(int delta) override;
  bool OnMouseLeave() override;
  bool On3DMouseButton(int button, int action, twVec3f pos) override;
  bool On3DMouseDrag(twVec3f pos) override;
  bool On3DMouseMotion(twVec3f pos) override;
  bool OnDevice(int a, int b, int c) override;
  bool OnKey(int key, int action) override;

  bool OnTaskRequest(int taskId, twTaskData* data, bool wait) override;
  bool PostEvent(int taskId, twTaskData* data, int runState) override;
  bool SyncWidget() override;
  bool BeforeFlagChange(int flagKind, int flagId) override;
  bool AfterFlagChange(int flagKind, int flagId) override;
  bool Update() override;
  void OnViewChanged() override;
  int GetMouseButtonState(int button) override;
  int GetModifierKeyState(int modifier) override;
  void ResetModifierKeyStates() override;
  twWidget* GetWidget(int widgetId) override;
  void PushFileLoadingTool() override;
  void PopFileLoadingTool() override;
  bool BeginSave() override;
  bool EndSave() override;
  int SaveState(int stateId) override;
  void SetState(int stateId) override;
  void DeleteState(int stateId) override;

  // The registries; tool 0 is the idle tool.
  const std::map<int, twTool*>& Tools() const { return tools_; }
  const std::map<int, twWidget*>& Widgets() const { return widgets_; }

private:
  void ScanModules(const std::wstring& folder);
  void RegisterTools(const std::map<int, twTool*>& offered);
  void RegisterWidgets(const std::map<int, twWidget*>& offered);

  // While a background task runs: services the other managers through the
  // application's timer, in steps of `step_ms`.
  void WaitWhileBusy(int step_ms);
  bool PushTool(int toolId, int prevGroup);
  bool PopTool(int nextGroup);
  void ResetInputState();
  bool EndInputEvent();

  // The current tool's answer to `call`; false when no tool is current or
  // the call fails (reported with the source line `line`).
  template <class Call>
  bool AskCurrent(int line, Call&& call);
  // Where an input handler tests for a running background task: before the
  // lock (a busy kernel drops the event untouched) or after it (the event
  // still ends, but reaches no tool).
  enum class BusyTest { BeforeLock, AfterLock };
  // How a handler reports a failing tool call: `operation` null reports
  // nothing, `source` null prints the short "failed" form.
  struct InputFailure {
    const char* operation;
    const char* source;
    int line;
  };
  // An input event for the current tool under the application lock (`wait`:
  // LockBlock, else the 1 ms try), closed by EndInputEvent.  True when the
  // event reached a tool and its call succeeded.
  template <class Call>
  bool ForwardInput(bool wait, BusyTest busyTest, const InputFailure& failure, Call&& call);

  // A navigation tool on or off the stack; a failure is reported naming the
  // handler's `source` and answers false.
  bool PushNavigationTool(int toolId, const char* source);
  bool PopNavigationTool(const char* source);

  // Pointer: the button record, the right button's navigation tool.
  bool OnMouseButtonDesktop(int button, int action, twVec2f pos);
  bool OnMouseButtonHost(int button, int action, twVec2f pos);
  bool DispatchMouseButton(bool cadHost, int button, int action, twVec2f pos);

  // Keys: modifier states, commands, and the keys the manager serves itself.
  bool OnKeyDesktop(int key, int action);
  bool OnKeyHost(int key, int action);
  bool DispatchKey(bool cadHost, int key, int action);
  bool SendModifierKey(int modifier, int action);
  bool SendCommand(int command, int action);
  bool PushPopCamera(int action);
  bool FitViewCommand(int action);
  bool FlipViewCommand(int action);
  bool EmulateMiddleButton(int action);
  bool PlainKey(bool cadHost, int key, int action);
  // Undo by key: the steps of Undo with refresh, inside the caller's lock.
  void UndoNow();

  // The tree update of task 6 runs here before the request reaches the tool.
  bool HandleTreeUpdate(int taskId, twTaskData* data);

  // The undo backup of the current tool's edits.
  // One operation of the field-backup task with the tool manager's record;
  // its answer is not used.
  void RunBackupOperation(int operation, int scope);
  bool BeginBackup();
  bool CommitBackup();
  bool RestoreBackup();
  bool EndBackup(int mode);

  int held_backup_mode_ = -1;
  int tool_backup_mode_ = -1;
  twTaskData* backup_record_ = nullptr;  // one reference held from Start on
  twApp* app_;
  // Declared before the registries, so deleted after them.
  twPluginObjects<twTool> owned_tools_;
  twPluginObjects<twWidget> owned_widgets_;
  bool has_pending_work_ = false;
  std::vector<twTool*> tool_stack_;
  std::map<int, twTool*> tools_;
  std::map<int, twWidget*> widgets_;
  std::map<int, int> modifier_keys_;  // virtual key -> modifier index
  std::map<int, int> command_keys_;   // virtual key -> tool command
  int modifier_states_[4] = {2, 2, 2, 2};
  std::map<int, int> saved_states_;
  int mouse_buttons_ = 0;
  twVec2f last_mouse_pos_{};
  twVec3f last_3d_pos_{};
  std::deque<twTaskData*> finished_tasks_;

  std::unique_ptr<twTool> idle_tool_;
  // One entry per open file-loading bracket: whether its push put the idle
  // tool on the stack, so that the closing pop never takes the base tool.
  std::vector<bool> loading_pushes_;
};
