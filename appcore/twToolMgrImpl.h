#pragma once
// The kernel's tool manager.  Its constructor registers the tools and the
// widgets that the modules of Plugins offer: the first module in folder
// order that offers an id keeps it.

#include "twToolMgr.h"

#include <map>
#include <string>

class twApp;

// Besides discovery and the widget lookup, the operations answer neutrally
// until their work is built.
class twToolMgrImpl : public twToolMgr {
public:
  // An empty plug-in folder (no root found) registers nothing.
  twToolMgrImpl(twApp* app, const std::wstring& pluginFolder);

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

  const std::map<int, twTool*>& Tools() const { return tools_; }
  const std::map<int, twWidget*>& Widgets() const { return widgets_; }

private:
  twApp* app_;
  std::map<int, twTool*> tools_;
  std::map<int, twWidget*> widgets_;
};
