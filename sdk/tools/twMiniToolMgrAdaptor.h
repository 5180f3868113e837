#pragma once
// twMiniToolMgrAdaptor: a tool made of sub-tools, of which one is current at
// a time and receives every tool operation unchanged.  Tab steps to the next
// sub-tool (Shift+Tab to the previous one, both wrapping), a bound key jumps
// to its sub-tool, and Enter always starts again with the first.  A switch
// runs Exit(true) on the old sub-tool before Enter(true) on the new one, so
// the old one finishes its edit before the new one shows anything.
//
// The sub-tools belong to the registry that made them: the same objects are
// reachable under their own ids, so a setting made through one path is seen
// through the other.  The manager frees nothing but its lists.

#include "twTool.h"

#include <vector>

class twMiniToolMgrAdaptor : public virtual twTool {
public:
  explicit twMiniToolMgrAdaptor(std::vector<twTool*> subTools);

  twApp* SetApp(twApp* app) override;
  twApp* GetApp() override { return app_; }
  int SetID(int toolId) override;
  int GetID() override { return toolId_; }
  int IntQuery1() override;

  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  void Suspend() override;
  void Resume() override;
  void Activate(int backupMode) override;
  int GetToolGroup() override;
  int GetBackupMode() override;
  void Hook1() override;
  void Hook2() override;
  // index past the list selects the first sub-tool.
  void SelectSubTool(int index) override;
  // Steps by delta; one past either end wraps to the other.
  void StepSubTool(int delta) override;

  int OnMouseButton(int button, int action, twVec2f pos) override;
  int OnMouseDrag(twVec2f pos) override;
  int OnMouseMotion(twVec2f pos) override;
  void OnMouseWheel(int delta, twVec2f lastPos) override;
  void OnMouseLeave() override;
  void On3DMouseButton(int button, int action, twVec3f pos) override;
  void On3DMouseDrag(twVec3f pos) override;
  void On3DMouseMotion(twVec3f pos) override;
  void OnModifierKey(int modifier, int action) override;
  // Tab switches sub-tools on key-down and is swallowed otherwise.
  int OnCommand(int command, int action) override;
  // A bound key switches to its sub-tool on key-down and is swallowed
  // otherwise.
  void OnKey(int key, int action) override;
  void OnDevice(int a, int b, int c) override;
  bool OnTaskRequest(int taskId, twTaskData* data, bool redraw) override;
  bool OnTaskDone(int taskId, twTaskData* data, int state) override;
  bool SyncWidget() override;
  bool Commit() override;
  bool Undo() override;
  bool BeforeFlagChange(int kind, int flagId) override;
  bool AfterFlagChange(int kind, int flagId) override;
  void OnUpdate() override;
  void OnViewChanged() override;
  void OnFileLoading() override;
  void OnFileLoaded() override;
  void BeginSave() override;
  void EndSave() override;
  // Binds the lower-cased key to sub-tool `index`; an index outside the
  // list binds nothing.
  void SetKeyBinding(int index, char key) override;

  int CurrentIndex() const { return currentIndex_; }
  twTool* CurrentTool() const { return currentTool_; }
  int NumSubTools() const { return static_cast<int>(subTools_.size()); }

private:
  // Exit(true) of the current sub-tool, then Enter(true) of sub-tool index.
  void SwitchTo(int index);
  bool IsShiftHeld();

  twApp* app_ = nullptr;
  int toolId_ = -1;
  std::vector<twTool*> subTools_;
  std::vector<char> subToolKeys_;  // '\0': no key bound
  int currentIndex_ = 0;
  twTool* currentTool_ = nullptr;
};
