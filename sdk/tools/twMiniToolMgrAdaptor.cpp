/*
 * Presents a list of sub-tools as a single tool by passing calls on to currentTool_, which is kept
 * in step with currentIndex_. Tab, bound keys, SelectSubTool and StepSubTool are handled here
 * instead and meet in SwitchTo, which exits one sub-tool and enters another. SetApp has to come
 * before Enter, because Enter hands the stored application to the sub-tools. With an empty list
 * currentTool_ is null, and forwarded calls do nothing or return 0, false or -1.
 */
#include "twMiniToolMgrAdaptor.h"

#include "twApp.h"
#include "twToolMgr.h"
#include "twVirtualKeys.h"

#include <cctype>
#include <utility>

// The initialisers depend on subTools_ being declared before the other two: they read the filled
// member, not the parameter it was moved from. One key slot per sub-tool lets OnKey use the same
// index for both lists.
twMiniToolMgrAdaptor::twMiniToolMgrAdaptor(std::vector<twTool*> subTools)
    : subTools_(std::move(subTools)), subToolKeys_(subTools_.size(), '\0'),
      currentTool_(subTools_.empty() ? nullptr : subTools_.front())
{
}

twApp* twMiniToolMgrAdaptor::SetApp(twApp* app)
{
  app_ = app;
  return app_;
}

int twMiniToolMgrAdaptor::SetID(int toolId)
{
  toolId_ = toolId;
  return toolId_;
}

int twMiniToolMgrAdaptor::IntQuery1() { return currentTool_ ? currentTool_->IntQuery1() : 0; }

// The sub-tools may never have been registered themselves, so each gets the
// manager's application before the first of them is entered.
bool twMiniToolMgrAdaptor::Enter(bool)
{
  currentIndex_ = 0;
  currentTool_ = subTools_.empty() ? nullptr : subTools_.front();
  for (twTool* tool : subTools_)
    tool->SetApp(app_);
  return currentTool_ ? currentTool_->Enter(false) : false;
}

void twMiniToolMgrAdaptor::Exit(bool)
{
  if (currentTool_)
    currentTool_->Exit(false);
}

void twMiniToolMgrAdaptor::SelectSubTool(int index)
{
  // A negative index also selects the first sub-tool. Selecting the current one again still runs
  // its Exit and Enter.
  SwitchTo(index >= 0 && index < NumSubTools() ? index : 0);
}

void twMiniToolMgrAdaptor::StepSubTool(int delta)
{
  const int count = NumSubTools();
  // With three sub-tools, a step of 1 from index 2 gives 3 and wraps to 0, and a step of -1 from 0
  // wraps to 2. Overshoot is not carried over: a step of 2 from index 2 also lands on 0.
  int index = currentIndex_ + delta;
  if (index >= count)
    index = 0;
  else if (index < 0)
    index = count - 1;
  SwitchTo(index);
}

int twMiniToolMgrAdaptor::OnCommand(int command, int action)
{
  if (command != twToolCommand::Tab)
    return currentTool_ ? currentTool_->OnCommand(command, action) : 0;
  if (action != twKeyAction::Down)
    return 0;
  StepSubTool(IsShiftHeld() ? -1 : 1);
  return 1;
}

void twMiniToolMgrAdaptor::OnKey(int key, int action)
{
  // The mask keeps the value within the range tolower accepts. Bindings are stored in lower case,
  // so both cases of a letter match.
  const char lower = static_cast<char>(std::tolower(key & 0xFF));
  for (int i = 0; i < NumSubTools(); ++i) {
    // Without the test for an empty slot, a key whose low byte is 0 would match every unbound
    // sub-tool.
    if (subToolKeys_[i] == '\0' || subToolKeys_[i] != lower)
      continue;
    // Pressing the current sub-tool's own key does not restart it, unlike SelectSubTool.
    if (action == twKeyAction::Down && i != currentIndex_)
      SwitchTo(i);
    // The first match ends the search, so if two sub-tools share a key the lower index wins.
    return;
  }
  if (currentTool_)
    currentTool_->OnKey(key, action);
}

void twMiniToolMgrAdaptor::SetKeyBinding(int index, char key)
{
  // Binding '\0' clears the slot. The cast matters because tolower is undefined for negative char
  // values other than EOF.
  if (index >= 0 && index < NumSubTools())
    subToolKeys_[index] = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
}

void twMiniToolMgrAdaptor::SwitchTo(int index)
{
  if (subTools_.empty())
    return;
  if (currentTool_)
    currentTool_->Exit(true);
  // Both fields change before Enter runs, so a call that comes back into the manager during it
  // already reaches the new sub-tool.
  currentIndex_ = index;
  currentTool_ = subTools_[index];
  currentTool_->Enter(true);
}

bool twMiniToolMgrAdaptor::IsShiftHeld()
{
  twToolMgr* tools = app_ ? app_->GetToolMgr() : nullptr;
  // Without an application or tool manager Shift counts as released, so Tab steps forward.
  return tools && tools->GetModifierKeyState(twModifierKey::Shift) == twModifierKey::Held;
}

// --- Forwarded unchanged to the current sub-tool ---------------------------------------------

void twMiniToolMgrAdaptor::Suspend()
{
  if (currentTool_)
    currentTool_->Suspend();
}

void twMiniToolMgrAdaptor::Resume()
{
  if (currentTool_)
    currentTool_->Resume();
}

void twMiniToolMgrAdaptor::Activate(int backupMode)
{
  if (currentTool_)
    currentTool_->Activate(backupMode);
}

int twMiniToolMgrAdaptor::GetToolGroup() { return currentTool_ ? currentTool_->GetToolGroup() : 0; }

int twMiniToolMgrAdaptor::GetBackupMode() { return currentTool_ ? currentTool_->GetBackupMode() : -1; }

void twMiniToolMgrAdaptor::Hook1()
{
  if (currentTool_)
    currentTool_->Hook1();
}

void twMiniToolMgrAdaptor::Hook2()
{
  if (currentTool_)
    currentTool_->Hook2();
}

int twMiniToolMgrAdaptor::OnMouseButton(int button, int action, twVec2f pos)
{
  return currentTool_ ? currentTool_->OnMouseButton(button, action, pos) : 0;
}

int twMiniToolMgrAdaptor::OnMouseDrag(twVec2f pos) { return currentTool_ ? currentTool_->OnMouseDrag(pos) : 0; }

int twMiniToolMgrAdaptor::OnMouseMotion(twVec2f pos) { return currentTool_ ? currentTool_->OnMouseMotion(pos) : 0; }

void twMiniToolMgrAdaptor::OnMouseWheel(int delta, twVec2f lastPos)
{
  if (currentTool_)
    currentTool_->OnMouseWheel(delta, lastPos);
}

void twMiniToolMgrAdaptor::OnMouseLeave()
{
  if (currentTool_)
    currentTool_->OnMouseLeave();
}

void twMiniToolMgrAdaptor::On3DMouseButton(int button, int action, twVec3f pos)
{
  if (currentTool_)
    currentTool_->On3DMouseButton(button, action, pos);
}

void twMiniToolMgrAdaptor::On3DMouseDrag(twVec3f pos)
{
  if (currentTool_)
    currentTool_->On3DMouseDrag(pos);
}

void twMiniToolMgrAdaptor::On3DMouseMotion(twVec3f pos)
{
  if (currentTool_)
    currentTool_->On3DMouseMotion(pos);
}

void twMiniToolMgrAdaptor::OnModifierKey(int modifier, int action)
{
  if (currentTool_)
    currentTool_->OnModifierKey(modifier, action);
}

void twMiniToolMgrAdaptor::OnDevice(int a, int b, int c)
{
  if (currentTool_)
    currentTool_->OnDevice(a, b, c);
}

bool twMiniToolMgrAdaptor::OnTaskRequest(int taskId, twTaskData* data, bool redraw)
{
  return currentTool_ && currentTool_->OnTaskRequest(taskId, data, redraw);
}

bool twMiniToolMgrAdaptor::OnTaskDone(int taskId, twTaskData* data, int state)
{
  return currentTool_ && currentTool_->OnTaskDone(taskId, data, state);
}

bool twMiniToolMgrAdaptor::SyncWidget() { return currentTool_ && currentTool_->SyncWidget(); }

bool twMiniToolMgrAdaptor::Commit() { return currentTool_ && currentTool_->Commit(); }

bool twMiniToolMgrAdaptor::Undo() { return currentTool_ && currentTool_->Undo(); }

bool twMiniToolMgrAdaptor::BeforeFlagChange(int kind, int flagId)
{
  return currentTool_ && currentTool_->BeforeFlagChange(kind, flagId);
}

bool twMiniToolMgrAdaptor::AfterFlagChange(int kind, int flagId)
{
  return currentTool_ && currentTool_->AfterFlagChange(kind, flagId);
}

void twMiniToolMgrAdaptor::OnUpdate()
{
  if (currentTool_)
    currentTool_->OnUpdate();
}

void twMiniToolMgrAdaptor::OnViewChanged()
{
  if (currentTool_)
    currentTool_->OnViewChanged();
}

void twMiniToolMgrAdaptor::OnFileLoading()
{
  if (currentTool_)
    currentTool_->OnFileLoading();
}

// Only the current sub-tool is told; the manager does not pass the news to the idle ones.
void twMiniToolMgrAdaptor::OnFileLoaded()
{
  if (currentTool_)
    currentTool_->OnFileLoaded();
}

// BeginSave and EndSave each go to whichever sub-tool is current at that moment, so a switch in
// between would split the pair across two sub-tools.
void twMiniToolMgrAdaptor::BeginSave()
{
  if (currentTool_)
    currentTool_->BeginSave();
}

void twMiniToolMgrAdaptor::EndSave()
{
  if (currentTool_)
    currentTool_->EndSave();
}
